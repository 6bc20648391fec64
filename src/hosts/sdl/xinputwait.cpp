// SPDX-License-Identifier: MIT
#include "hosts/sdl/xinputwait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace pw {

bool waitforxinput(SDL_Window* window, int timeout_ms) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    // What was asked since SDL last flushed (a new title) goes now; events the library has
    // read already are SDL's to take at once.
    XFlush(d);
    if (XEventsQueued(d, QueuedAlready) > 0) return true;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, timeout_ms);
    return true;
}

} // namespace pw
