// SPDX-License-Identifier: MIT
#include "playfield/paddle.h"

#include "platform/palette.h"

namespace pw {

// The right stop, screenwidth - (barsize + 5 s + 2) = 493, is not a multiple of the step: the
// paddle stops at 495, with its body ending 18 columns short of the screen's edge.
void movepaddle(gamestate& g, platform&, paddlestep dir) {
    if (dir == paddlestep::left) {
        if (g.x > 0) g.x = static_cast<int16_t>(g.x - g.s);
    } else {
        if (g.x < screenwidth - (g.barsize + 5 * g.s + 2)) g.x = static_cast<int16_t>(g.x + g.s);
    }
}

void drawpaddle(const gamestate& g, platform& pf) {
    pf.scr.setcolor(colour::black);
    pf.scr.line(g.x, g.y, g.x + g.s, g.y);
    pf.scr.setcolor(colour::white);
    pf.scr.line(g.x + g.s + 1, g.y, g.x + g.s + g.barsize + 1, g.y);
}

void erasepaddleright(const gamestate& g, platform& pf) {
    pf.scr.setcolor(colour::black);
    pf.scr.line(g.x + g.s + g.barsize + 2, g.y, g.x + 2 * g.s + g.barsize + 2, g.y);
}

} // namespace pw
