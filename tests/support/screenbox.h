// SPDX-License-Identifier: MIT
#pragma once
// What the screen shows of a colour: how many pixels, and the box around them.
#include <algorithm>

#include "platform/screen.h"

namespace pw::test {

// How many pixels of the screen have this colour.
inline int countcolour(const screen& s, int colour) {
    int n = 0;
    for (auto p : s.pixels()) n += p == colour;
    return n;
}

// The smallest rectangle holding every pixel of a colour (or every non-zero pixel, for -1)
// inside a region of the screen; empty when there is none.
struct box {
    int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
    bool overlaps(const box& o) const {
        return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

inline box boxof(const screen& s, int colour = -1, int rx0 = 0, int ry0 = 0,
                 int rx1 = screenwidth - 1, int ry1 = screenheight - 1) {
    box b;
    for (int y = ry0; y <= ry1; ++y)
        for (int x = rx0; x <= rx1; ++x) {
            const int c = s.getpixel(x, y);
            if (colour < 0 ? c == 0 : c != colour) continue;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

} // namespace pw::test
