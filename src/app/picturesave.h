// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "platform/screen.h"

namespace pw {

// The folder screenshots go to: XDG's pictures folder (XDG_PICTURES_DIR, or the one named in
// user-dirs.dirs), else ~/Pictures, else the current folder, whichever exists first.
std::string picturesfolder();

// Saves the screen as the same indexed PNG as --screenshot, into folder under a new name with
// the date and time, never over an existing file. Returns the path, or empty and the reason.
std::string savepicture(const screen& scr, const std::string& folder, std::string& error);

} // namespace pw
