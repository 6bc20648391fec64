// SPDX-License-Identifier: MIT
#pragma once
// Where the screen's picture sits in a window of any size: the fit of --scaling, and which
// window pixels a rectangle of the screen covers there.
#include "platform/screen.h"

namespace pw {

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Where the screen sits in a window, centred, black around: w x h window pixels, scale the
// whole factor each screen pixel is repeated by. At a whole scale w and h are exactly 640 and
// 480 times the scale; otherwise the picture is sharp (see scaler).
struct placement {
    int scale = 1;
    int ox = 0, oy = 0; // window position of the screen's top left; negative when cut off
    int w = screenwidth, h = screenheight;
    bool whole() const { return w == screenwidth * scale && h == screenheight * scale; }
};

// How the screen fills a window larger than itself (--scaling).
enum class scaling {
    sharp,   // the largest 4:3 picture, whole-number blocks with their edges shared out
    integer, // whole-number scales only, black borders around
};

// The largest whole scale at which the screen fits an area, at least 1.
int largestscale(int areaw, int areah);
// The same for a window whose frame (title bar, borders) takes framew x frameh more.
inline int largestscale(int areaw, int areah, int framew, int frameh) {
    return largestscale(areaw - framew, areah - frameh);
}
// --scaling integer: the screen at the largest whole scale that fits.
placement fitinteger(int windoww, int windowh);
// --scaling sharp: the largest 4:3 picture that fits, with the largest whole scale inside it;
// in a window smaller than the screen, the screen at scale 1, cut.
placement fitsharp(int windoww, int windowh);
inline placement fit(scaling s, int windoww, int windowh) {
    return s == scaling::sharp ? fitsharp(windoww, windowh) : fitinteger(windoww, windowh);
}

// The window rectangle that a screen rectangle covers, cut to the window.
rect windowrect(const rect& r, const placement& p, int windoww, int windowh);

} // namespace pw
