// SPDX-License-Identifier: MIT
#include "display/panel.h"
#include "game/game.h"

namespace pw {

// Our graphics layer needs no drivers or fonts registered: starting graphics is putting the
// screen into the state every drawing relies on, then clearing it.
void startgraphics(gamestate& g, platform& pf) {
    pf.scr.initgraph(g.GraphDriver, g.GraphMode);
    pf.scr.clearviewport();
}

void startup(gamestate& g, platform& pf, uint16_t seed) {
    g = gamestate{};
    pf.rnd.srand(seed);
    startgraphics(g, pf);
    drawcredits(g, pf);
    g.ms = 0;
    g.score = 0;
    g.dopple = 0;
}

} // namespace pw
