// SPDX-License-Identifier: MIT
#include "playfield/probe.h"

#include <cmath>

#include "playfield/hit.h"
#include "playfield/ring.h"

namespace pw {

std::array<double, 12> probeangles(double fullcirclerad) {
    // The quotient is taken in extended precision, each sum stored as a double.
    const long double step = static_cast<long double>(fullcirclerad) / 12.0L;
    std::array<double, 12> angles{};
    double a = 0;
    for (double& angle : angles) {
        angle = a;
        a = static_cast<double>(a + step);
    }
    return angles;
}

// A double sine would round the bottom point of the ring onto the ball's own outline (+12);
// the extended product keeps it one row inside (+11), as in the original.
ringpoint probepoint(int16_t cx, int16_t cy, int16_t r, double angle) {
    const long double a = angle;
    const long double px = static_cast<long double>(cx) + std::cos(a) * r;
    const long double py = static_cast<long double>(cy) + std::sin(a) * r;
    return {static_cast<int16_t>(px), static_cast<int16_t>(py)};
}

// A hit counts only in the upper part of the screen; the zone test adds the main ball's radius
// for both balls (they are the same). Each hit is answered before the next point is read, so a
// cell scores at most once per ring.
void probeball(gamestate& g, platform& pf, int16_t cx, int16_t cy, int16_t r, bool flash) {
    const bool inzone = cy + g.cr < 200;
    const ballrings& rings = ringsof(g.fullcirclerad, r);
    for (int k = 0; k < 12; ++k) {
        if (flash) {
            const ringpoint f = rings.flash.point(k, cx, cy);
            const int cfab = pf.scr.getpixel(f.x, f.y);
            pf.scr.putpixel(f.x, f.y, 15);
            pf.scr.putpixel(f.x, f.y, cfab);
        }
        const ringpoint h = rings.hit.point(k, cx, cy);
        if (pf.scr.getpixel(h.x, h.y) != 0 && inzone) scorehit(g, pf, h.x, h.y);
    }
}

} // namespace pw
