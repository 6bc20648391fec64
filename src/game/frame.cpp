// SPDX-License-Identifier: MIT
#include "display/score.h"
#include "display/win.h"
#include "game/game.h"
#include "playfield/ball.h"
#include "playfield/laser.h"
#include "playfield/paddle.h"
#include "playfield/probe.h"
#include "playfield/split.h"
#include "playfield/wall.h"

namespace pw {

// A frame's steps in their fixed order. The order is the behaviour: the census and every probe
// read the screen while neither ball is drawn, and both balls are on the screen only during
// the pause.
bool runtopause(gamestate& g, platform& pf) {
    capscore(g);        // 1
    showscore(g, pf);   // 2
    readkey(g, pf);     // 3
    countblocks(g, pf); // 4
    if (g.nblocks <= 0) {
        youwin(g, pf); // 5
        return false;
    }
    // 6-7: a and d hand the last movement key back before the paddle's step, so the paddle
    // goes on in its direction in this same frame. A d refused at score 0 stays and waits.
    if (g.keypress == 'a') {
        g.keypress = g.keybuf;
        stopsplit(g, pf);
    }
    if (g.keypress == 'd' && g.score != 0) {
        g.keypress = g.keybuf;
        startsplit(g, pf);
    }
    if (g.keypress == 'j') movepaddle(g, pf, paddlestep::left);  // 8
    if (g.keypress == 'l') movepaddle(g, pf, paddlestep::right); // 9
    drawpaddle(g, pf);                                           // 10
    // 11: k hands back only after the paddle's step; with no movement key read yet it stays,
    // and launches again in every frame that begins with no shot in flight.
    if (g.keypress == 'k') {
        if (g.keybuf != 0) g.keypress = g.keybuf;
        if (g.ms != 1) firelaser(g, pf);
    }
    if (g.ms == 1) movelaser(g, pf);                                // 12
    erasepaddleright(g, pf);                                        // 13
    probeball(g, pf, g.cx, g.cy, g.cr, flashring::on);              // 14
    probeball(g, pf, g.splitx, g.splity, g.splitr, flashring::off); // 15, on or off
    drawball(g, pf);                                                // 16
    if (g.dopple == 1) drainsplit(g, pf);                           // 17
    pf.hst->framedelay(pf.scr, pf.spk);                             // 18
    return true;
}

frameoutcome runafterpause(gamestate& g, platform& pf) {
    movesplit(g, pf);                                                   // 19
    moveball(g, pf);                                                    // 20
    return g.keypress == 'q' ? frameoutcome::quit : frameoutcome::next; // 21
}

frameoutcome runframe(gamestate& g, platform& pf) {
    return runtopause(g, pf) ? runafterpause(g, pf) : frameoutcome::newwall;
}

} // namespace pw
