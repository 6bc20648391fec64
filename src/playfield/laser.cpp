// SPDX-License-Identifier: MIT
#include "playfield/laser.h"

#include "platform/palette.h"
#include "playfield/hit.h"

namespace pw {

namespace {
constexpr int shotcolor = colour::darkgrey;
constexpr int16_t shotlength = 12;
} // namespace

void firelaser(gamestate& g, platform& pf) {
    g.mx = static_cast<int16_t>(g.x + g.s + 1);
    g.my = g.y;
    g.ms = 1;
    const int column = g.mx + g.barsize;
    pf.scr.setcolor(shotcolor);
    pf.scr.line(column, g.my, column, g.my - shotlength);
}

// The window of a step reaches down over the image the step before left, so the shot would
// read itself as solid in every step and cut a scoring trench through empty field, the paddle
// row and the panel. A dark grey pixel in the rows of its own previous image is therefore not
// a hit; every other pixel in the window is.
void movelaser(gamestate& g, platform& pf) {
    if (g.my - shotlength <= 0) return;
    const int column = g.mx + g.barsize;
    // my stands on the paddle row only right after the launch, whose image includes its lowest
    // row; the image of a flight step lost that row to the tail.
    const int ownlast = g.my == g.y ? g.my : g.my - 1;
    const int ownfirst = g.my - shotlength;
    g.my = static_cast<int16_t>(g.my - g.s);

    // Dense at the top of the window, sparser further down.
    for (int16_t tmy = 0; tmy <= g.s + shotlength;
         tmy = static_cast<int16_t>(tmy + (tmy + g.s) / 5)) {
        const int16_t row = static_cast<int16_t>(g.my + tmy - shotlength);
        const int c = pf.scr.getpixel(column, row);
        if (c == colour::black) continue;
        if (c == shotcolor && row >= ownfirst && row <= ownlast) continue;
        scorehit(g, pf, static_cast<int16_t>(column), row);
    }

    pf.scr.setcolor(shotcolor);
    pf.scr.line(column, g.my, column, g.my - shotlength);
    pf.scr.setcolor(colour::black);
    pf.scr.line(column, g.my + g.s, column, g.my);
    if (g.my - shotlength <= 0) {
        g.ms = 0;
        pf.scr.setcolor(colour::black);
        pf.scr.line(column, 0, column, shotlength);
    }
}

} // namespace pw
