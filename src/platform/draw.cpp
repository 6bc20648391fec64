// SPDX-License-Identifier: MIT
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pw {

namespace {
// Kept out of line on purpose: inlined, the compiler knows a span is at most 640 bytes and
// fills it with a string instruction whose start-up costs more than the library's memset.
[[gnu::noinline]] void fillspan(uint8_t* at, uint8_t c, size_t n) {
    std::memset(at, c, n);
}
} // namespace

// Horizontal lines are most of what the game draws (bricks, erased cells, the paddle), so they
// are written as one clipped span rather than pixel by pixel; the pixels are the same.
void screen::hspan(int x1, int x2, int y) {
    if (y < 0 || y >= screenheight) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, screenwidth - 1);
    if (x1 > x2) return;
    fillspan(&pix[static_cast<size_t>(y * screenwidth + x1)], color,
             static_cast<size_t>(x2 - x1 + 1));
}

// The laser is a vertical line drawn and erased every frame: a clipped column, the same pixels.
void screen::vspan(int x, int y1, int y2) {
    if (x < 0 || x >= screenwidth) return;
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, screenheight - 1);
    for (int y = y1; y <= y2; ++y) pix[static_cast<size_t>(y * screenwidth + x)] = color;
}

void screen::line(int x1, int y1, int x2, int y2) {
    if (y1 == y2) {
        hspan(x1, x2, y1);
        return;
    }
    if (x1 == x2) {
        vspan(x1, y1, y2);
        return;
    }
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// The balls are drawn and erased four times a frame, almost always wholly on the screen; there
// each of the eight points of a step is written without a clipping test. The points, and so
// the pixels, are those of the clipped walk.
void screen::circle(int cx, int cy, int r) {
    const bool inside = r >= 0 && onscreen(cx - r, cy - r) && onscreen(cx + r, cy + r);
    uint8_t* const at = inside ? &pix[static_cast<size_t>(cy * screenwidth + cx)] : nullptr;
    const uint8_t c = color;
    int x = 0, y = r, d = 1 - r;
    while (x <= y) {
        if (inside) {
            const int xw = x * screenwidth, yw = y * screenwidth;
            at[yw + x] = at[yw - x] = at[-yw + x] = at[-yw - x] = c;
            at[xw + y] = at[xw - y] = at[-xw + y] = at[-xw - y] = c;
        } else {
            plot(cx + x, cy + y);
            plot(cx - x, cy + y);
            plot(cx + x, cy - y);
            plot(cx - x, cy - y);
            plot(cx + y, cy + x);
            plot(cx - y, cy + x);
            plot(cx + y, cy - x);
            plot(cx - y, cy - x);
        }
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

} // namespace pw
