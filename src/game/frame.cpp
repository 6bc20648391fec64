#include "display/score.h"
#include "display/win.h"
#include "game/game.h"
#include "playfield/wall.h"

namespace pw {

// A frame's steps in their fixed order. The order is the behaviour: the census and every probe
// read the screen while neither ball is drawn, and both balls are on the screen only during
// the pause.
frameoutcome runframe(gamestate& g, platform& pf) {
    capscore(g);        // 1
    showscore(g, pf);   // 2
    readkey(g, pf);     // 3
    countblocks(g, pf); // 4
    if (g.nblocks <= 0) {
        youwin(g, pf); // 5
        return frameoutcome::newwall;
    }
    // 6-7: a and d, the second ball's commands (with the second ball)
    // 8-10: the paddle's step and its drawing (with the paddle)
    // 11-12: the laser's launch and flight (with the laser)
    // 13: the paddle's right eraser (with the paddle)
    // 14-15: the probe rings (with the probes)
    // 16-17: the balls drawn (with the balls)
    framedelay(g, pf); // 18
    // 19-20: the balls erased and moved (with the balls)
    return g.keypress == 'q' ? frameoutcome::quit : frameoutcome::next; // 21
}

} // namespace pw
