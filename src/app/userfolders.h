// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>

namespace pw {

// The user's folders as the desktop's base-directory rules name them.

// The user's folder of settings: $XDG_CONFIG_HOME, else ~/.config; empty when neither is an
// absolute path.
std::string configfolder();

// The folder screenshots go to: XDG's pictures folder (XDG_PICTURES_DIR, or the one named in
// user-dirs.dirs), else ~/Pictures, else the current folder, whichever exists first.
std::string picturesfolder();

// user-dirs.dirs is a few lines; one larger than this is not read, nor one that is not a
// regular file (a named pipe there would wait for a writer, a device would never end).
inline constexpr std::size_t userdirsmost = 64 * 1024;

} // namespace pw
