// SPDX-License-Identifier: MIT
#include "hosts/sdl/opentarget.h"

#include <SDL.h>

#include "hosts/sdl/surfacetarget.h"
#include "hosts/sdl/waylandtarget.h"

namespace pw {

// Tries each kind of target in turn and gives the caller ownership of the first that works; error
// is written only when both fail.
std::unique_ptr<windowtarget> openwindowtarget(SDL_Window* window, std::string& error) {
    auto s = std::make_unique<surfacetarget>();
    if (s->take(window)) return s;
    // Copied before the Wayland attempt, because any later SDL call may overwrite SDL's error
    // text.
    const std::string nosurface = SDL_GetError();
    if (auto wl = openwaylandtarget(window)) return wl;
    error = "the window has no surface (" + nosurface + ")";
    return nullptr;
}

} // namespace pw
