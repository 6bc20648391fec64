// SPDX-License-Identifier: MIT
#include "playfield/split.h"

#include "playfield/ball.h"

namespace pw {

void resetsplit(gamestate& g, platform&) {
    g.splitr = g.cr;
    g.splitx = static_cast<int16_t>(screenwidth - g.splitr);
    g.splity = static_cast<int16_t>(g.y - g.splitr);
    g.splitxd = 1;
    g.splityd = 1;
    g.dopple = 0;
}

void stopsplit(gamestate& g, platform&) {
    g.dopple = 0;
}

// The corner is where both the right and the bottom turn act, so the ball always sets off up
// and to the left. Nothing is charged here: the cost is the drain.
void startsplit(gamestate& g, platform&) {
    g.dopple = 1;
    g.splitx = static_cast<int16_t>(screenwidth - g.splitr);
    g.splity = static_cast<int16_t>(g.y - g.splitr);
}

// The ball is on only while the score is at least 1, so the drain never goes below 0.
void drainsplit(gamestate& g, platform& pf) {
    --g.score;
    if (g.score == 0)
        g.dopple = 0;
    else
        drawsplit(g, pf);
}

} // namespace pw
