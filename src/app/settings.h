// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "app/options.h"

namespace pw {

// The most a settings file may hold: a whole file of settings is a few hundred bytes.
inline constexpr std::size_t settingsmost = 64 * 1024;

// Reads a settings file into o. Only a regular file of at most settingsmost bytes (or a link to
// one) or the shell's pipe of <(...) is read; a device, a named pipe, a socket or a larger file
// is refused at once. A file that does not exist is no fault unless mustexist, but a link to
// nothing is. Returns false and "FILE: fault" or "FILE:LINE: fault" for a file that breaks a
// rule. The program never writes it.
bool readsettings(const std::string& path, bool mustexist, options& o, std::string& fault);

// The text of a settings file named path, into o: one "name = value" a line, of any length, the
// names those of the long options a settings file may set (scale, fullscreen, scaling, fps,
// mute, autopause, map, ...); a line whose first character is '#' or ';' is a comment, and so
// is the rest of a line from a '#' or ';' that follows a space or tab; switches say yes or no.
// Blanks round names and values do not count; no name twice, no sections, no control
// characters. Returns false and "FILE:LINE: fault" at the first line that breaks a rule.
bool parsesettings(std::string_view text, const std::string& path, options& o, std::string& fault);

// The settings file the options name: --config's, else $XDG_CONFIG_HOME/pixelwall/pixelwall.conf
// (~/.config when it is not set); empty for none.
std::string settingsfile(const options& o);

// The options of a run: the settings file (see settingsfile), then the command line over it.
parsed loadoptions(int argc, const char* const* argv);

} // namespace pw
