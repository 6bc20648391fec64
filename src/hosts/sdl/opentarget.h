// SPDX-License-Identifier: MIT
#pragma once
// The choice between the window's targets, above both: the one file that knows each kind.
#include <SDL_video.h>

#include <memory>
#include <string>

#include "hosts/sdl/windowtarget.h"

namespace pw {

// The window's surface where SDL gives one, else Wayland's buffers; nullptr and the reason
// when neither.
std::unique_ptr<windowtarget> openwindowtarget(SDL_Window* window, std::string& error);

} // namespace pw
