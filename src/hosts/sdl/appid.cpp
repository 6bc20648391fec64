// SPDX-License-Identifier: MIT
#include "hosts/sdl/appid.h"

#include <SDL.h>

#include <cstdlib>

namespace pw {

void nameapplication() {
    // SDL 2.26 reads the window's class from the environment when its video starts, not from
    // a hint; the process has no other thread yet, so setting it here races with nothing.
    setenv("SDL_VIDEO_X11_WMCLASS", appid, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appid, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "pixelwall");
}

} // namespace pw
