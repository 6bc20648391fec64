// SPDX-License-Identifier: MIT
#pragma once
#include "game/game.h"

namespace pw::bench {

// Plays the way the benchmarks want the game to look: a laser in flight whenever none is, the
// second ball bought whenever the score allows, and the paddle chasing the ball, so that the
// ball keeps flying through the wall and the score changes every frame. At most one key a
// frame, and only into an empty buffer.
class steadyplayer final : public frameobserver {
  public:
    void beforeframe(gamestate& g, platform& pf, uint64_t) override {
        if (pf.kbd.waiting() != 0) return;
        const int middle = g.x + g.s + g.barsize / 2;
        const uint8_t chase = g.cx > middle ? 'l' : 'j';
        if (g.ms == 0)
            pf.kbd.type('k');
        else if (g.dopple == 0 && g.score > 0)
            pf.kbd.type('d');
        else if (g.keybuf != chase || g.keypress != chase)
            pf.kbd.type(chase);
    }
};

} // namespace pw::bench
