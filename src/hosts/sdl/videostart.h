// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_video.h>

#include <string>

#include "hosts/sdl/windowsettings.h"

namespace pw {

// SDL's video on a display a player can see, set up for the window's surface and the run's
// stop signals; false and the reason when there is none.
bool startvideo(std::string& error);

// Whether the display has no desktop to hold a window: the Linux console (KMSDRM), where SDL
// would make a window of 640 x 480 a video mode of that size, scaled by the monitor (and
// stretched by a wide panel). There the window is the whole screen at the mode it has, always.
bool wholescreenonly();

// The game's window at the largest whole scale whose frame fits the desktop's usable area, or
// at the settings' scale: reduced, with one line on standard error naming where it was given,
// when it does not fit, and what the player is told of it in reduced (else empty). Nullptr and
// the reason when SDL cannot make it.
SDL_Window* opensizedwindow(const windowsettings& s, std::string& reduced, std::string& error);

} // namespace pw
