#include "game/game.h"
#include "playfield/wall.h"

namespace pw {

void newwall(gamestate& g, platform& pf) {
    // (the second ball's reset when the score is 0 comes with the second ball)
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
