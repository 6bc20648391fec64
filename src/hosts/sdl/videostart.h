// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_video.h>

#include <string>

namespace pw {

// SDL's video on a display a player can see, set up for the window's surface and the run's
// stop signals; false and the reason when there is none.
bool startvideo(std::string& error);

// The game's window at the largest whole scale whose frame fits the desktop's usable area, or
// at scale (reduced, with one line on standard error, when it does not fit); nullptr and the
// reason when SDL cannot make it.
SDL_Window* makewindow(int scale, bool fullscreen, std::string& error);

} // namespace pw
