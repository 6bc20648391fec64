// SPDX-License-Identifier: MIT
#include "playfield/ball.h"

#include "platform/palette.h"

namespace pw {

namespace {

struct ballref {
    int16_t& bx;
    int16_t& by;
    int16_t r;
    int16_t& bxd;
    int16_t& byd;
};

// The order of the tests is the ball's path: the move toward the right or the bottom comes
// before the turn there, which comes before the move toward the left or the top, which comes
// before the turn there. So at the right and at the paddle the ball turns and steps back in
// one move, while at the left and the top it overshoots the limit for one frame.
void motiontests(const gamestate& g, ballref b, bool needspaddle) {
    const int16_t s = g.s;
    if (b.bx < screenwidth - b.r && b.bxd == 1) b.bx = static_cast<int16_t>(b.bx + s);
    if (b.bx >= screenwidth - b.r) b.bxd = 0;
    if (b.bx > 0 && b.bxd == 0) b.bx = static_cast<int16_t>(b.bx - s);
    if (b.bx <= 0) b.bxd = 1;
    if (b.by < g.y - b.r && b.byd == 1) b.by = static_cast<int16_t>(b.by + s);
    // The catch uses the paddle as this frame's movement step left it; touching the body at one
    // pixel column counts.
    const bool overpaddle =
        !needspaddle || (b.bx + b.r >= g.x + s + 1 && b.bx - b.r <= g.x + s + g.barsize + 1);
    if (b.by >= g.y - b.r && b.byd == 1 && overpaddle) b.byd = 0;
    if (b.byd == 0 && b.by > b.r) b.by = static_cast<int16_t>(b.by - s);
    if (b.byd == 0 && b.by <= b.r) b.byd = 1;
}

} // namespace

void drawball(const gamestate& g, platform& pf) {
    pf.scr.setcolor(colour::magenta);
    pf.scr.circle(g.cx, g.cy, g.cr);
}

void drawsplit(const gamestate& g, platform& pf) {
    pf.scr.setcolor(colour::lightcyan);
    pf.scr.circle(g.splitx, g.splity, g.splitr);
}

void movesplit(gamestate& g, platform& pf) {
    pf.scr.setcolor(colour::black);
    pf.scr.circle(g.splitx, g.splity, g.splitr);
    if (g.dopple == 1) motiontests(g, {g.splitx, g.splity, g.splitr, g.splitxd, g.splityd}, false);
}

void moveball(gamestate& g, platform& pf) {
    pf.scr.setcolor(colour::black);
    pf.scr.circle(g.cx, g.cy, g.cr);
    motiontests(g, {g.cx, g.cy, g.cr, g.cxd, g.cyd}, true);
}

} // namespace pw
