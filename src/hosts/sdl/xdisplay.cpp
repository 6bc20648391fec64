// SPDX-License-Identifier: MIT
#include "hosts/sdl/xdisplay.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "hosts/endrun.h"

namespace pw {

namespace {

extern "C" int ondisplaylost(Display*) {
    std::fputs("pixelwall: the X display went away: the run ends here\n", stderr);
    if (endrunnow) endrunnow();
    std::fflush(stderr);
    _exit(1);
}

} // namespace

// SDL loads the same libX11 at run time, so the handler set here is the one its calls reach.
void watchxdisplay() {
    XSetIOErrorHandler(ondisplaylost);
}

} // namespace pw
