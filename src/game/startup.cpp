// SPDX-License-Identifier: MIT
#include "display/panel.h"
#include "game/game.h"

namespace pw {

// Our graphics layer needs no drivers or fonts registered: starting graphics is clearing the
// screen into the state every drawing relies on. The driver and mode written back are those of
// a VGA display in its 640 x 480, 16-colour mode; nothing reads them.
void startgraphics(gamestate& g, platform& pf) {
    pf.scr = screen{};
    g.GraphDriver = 9;
    g.GraphMode = 2;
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
