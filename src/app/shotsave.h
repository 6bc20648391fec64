// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "app/userfolders.h"
#include "hosts/common/palettes.h"
#include "platform/screen.h"

namespace pw {

// The window's screenshot key (PrintScreen, F12 or --shotkey): saves the screen as the same
// indexed PNG as --screenshot, into folder under a new name with the date and time, never over
// an existing file, in the colours given. Returns the path, or empty and the reason.
std::string saveshot(const screen& scr, const std::string& folder, std::string& error,
                     palettekind colours = palettekind::original);

} // namespace pw
