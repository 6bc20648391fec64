// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "app/options.h"

namespace pw {

// Reads a settings file into o: one "name = value" a line, the names those of the long options
// a settings file may set (scale, fullscreen, scaling, fps, mute, autopause, map, ...), '#' or
// ';' starting a comment line. A file that does not exist is no fault unless mustexist. Returns
// false and "FILE:LINE: fault" for a file that breaks a rule. The program never writes it.
bool readsettings(const std::string& path, bool mustexist, options& o, std::string& fault);

// The options of a run: the settings file (see settingsfile), then the command line over it.
parsed loadoptions(int argc, const char* const* argv);

} // namespace pw
