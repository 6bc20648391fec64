// SPDX-License-Identifier: MIT
#include "game/game.h"
#include "playfield/split.h"
#include "playfield/wall.h"

namespace pw {

void newwall(gamestate& g, platform& pf) {
    // A wall that starts with a score of 0 takes the second ball back to its corner; with
    // points left it keeps its state, on or off, into the new wall.
    if (g.score == 0) resetsplit(g, pf);
    buildwall(g, pf);
}

uint64_t playgame(gamestate& g, platform& pf, frameobserver& obs) {
    uint64_t frame = 0;
    for (;;) {
        newwall(g, pf);
        for (;;) {
            ++frame;
            obs.beforeframe(g, pf, frame);
            const frameoutcome outcome = runframe(g, pf);
            const bool stop = obs.afterframe(g, pf, frame, outcome);
            if (outcome == frameoutcome::quit || stop) return frame;
            if (outcome == frameoutcome::newwall) break;
        }
    }
}

} // namespace pw
