// SPDX-License-Identifier: MIT
#include "playfield/probe.h"

#include "platform/palette.h"
#include "playfield/hit.h"
#include "playfield/ring.h"

namespace pw {

namespace {

// A hit counts only in the upper part of the screen; the zone test adds the main ball's radius
// for both balls (they are the same). Each hit is answered before the next point is read, so a
// cell scores at most once per ring.
void proberings(gamestate& g, platform& pf, const ballrings& rings, int16_t cx, int16_t cy,
                flashring flash) {
    const bool inzone = cy + g.cr < 200;
    for (int k = 0; k < 12; ++k) {
        if (flash == flashring::on) {
            const ringpoint f = rings.flash.point(k, cx, cy);
            const int cfab = pf.scr.getpixel(f.x, f.y);
            pf.scr.putpixel(f.x, f.y, colour::white);
            pf.scr.putpixel(f.x, f.y, cfab);
        }
        const ringpoint h = rings.hit.point(k, cx, cy);
        if (pf.scr.getpixel(h.x, h.y) != colour::black && inzone) scorehit(g, pf, h.x, h.y);
    }
}

} // namespace

void probeball(gamestate& g, platform& pf, int16_t cx, int16_t cy, int16_t r, flashring flash) {
    if (r == gamerings.radius) return proberings(g, pf, gamerings, cx, cy, flash);
    // No ball of the game has another radius; one that had would get its rings made here.
    proberings(g, pf, makeballrings(r), cx, cy, flash);
}

} // namespace pw
