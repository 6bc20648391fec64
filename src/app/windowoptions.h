// SPDX-License-Identifier: MIT
#pragma once
#include "app/options.h"
#include "hosts/sdl/windowsettings.h"

namespace pw {

// What the window is asked to be, from a run's options: the one place where the window's
// options (the settings file's) reach it. PrintScreen's pictures go to the pictures folder in
// the colours shown.
windowsettings windowfor(const options& o);

} // namespace pw
