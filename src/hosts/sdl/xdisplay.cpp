// SPDX-License-Identifier: MIT
#include "hosts/sdl/xdisplay.h"

#include <X11/Xlib.h>

#include "hosts/sdl/displaylost.h"

namespace pw {

namespace {

extern "C" int ondisplaylost(Display*) {
    enddisplaylost("the X display");
}

} // namespace

// SDL loads the same libX11 at run time, so the handler set here is the one its calls reach.
void watchxdisplay() {
    XSetIOErrorHandler(ondisplaylost);
}

} // namespace pw
