// SPDX-License-Identifier: MIT
#include "hosts/common/placement.h"

#include <algorithm>

namespace pw {

// Integer division floors each axis and the smaller factor wins: 1920x1080 gives min(3, 2) = 2. An
// area smaller than the screen, even zero or negative once a frame is taken off, still gives 1.
int largestscale(int areaw, int areah) {
    return std::max(1, std::min(areaw / screenwidth, areah / screenheight));
}

placement fitinteger(int windoww, int windowh) {
    placement p;
    p.scale = largestscale(windoww, windowh);
    p.w = screenwidth * p.scale;
    p.h = screenheight * p.scale;
    p.ox = (windoww - p.w) / 2;
    p.oy = (windowh - p.h) / 2;
    return p;
}

placement fitsharp(int windoww, int windowh) {
    static_assert(screenwidth * 3 == screenheight * 4);
    const int m = std::min(windoww / 4, windowh / 3);
    // Below 160 units the window is narrower than 640 or lower than 480, so the screen is cut, not
    // shrunk. At 1920x1080 m is 360: a 1440x1080 picture, scale 2, ox 240.
    if (m < screenwidth / 4) return fitinteger(windoww, windowh);
    placement p;
    p.w = 4 * m;
    p.h = 3 * m;
    p.scale = largestscale(p.w, p.h);
    p.ox = (windoww - p.w) / 2;
    p.oy = (windowh - p.h) / 2;
    return p;
}

// The start rounds down and the end up: in a picture 1440 wide, screen column 1 covers window
// columns 2 to 4. A rectangle wholly outside the window comes out with no positive size, which
// empty() reports.
rect windowrect(const rect& r, const placement& p, int windoww, int windowh) {
    // Every window pixel that shows any part of the rectangle, the shared ones at its edges too.
    const auto first = [](int at, int size, int screensize) { return at * size / screensize; };
    const auto last = [](int at, int size, int screensize) {
        return (at * size + screensize - 1) / screensize;
    };
    const int x0 = std::max(0, p.ox + first(r.x, p.w, screenwidth));
    const int y0 = std::max(0, p.oy + first(r.y, p.h, screenheight));
    const int x1 = std::min(windoww, p.ox + last(r.x + r.w, p.w, screenwidth));
    const int y1 = std::min(windowh, p.oy + last(r.y + r.h, p.h, screenheight));
    return rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace pw
