// SPDX-License-Identifier: MIT
#include "playfield/wall.h"

#include "platform/palette.h"

namespace pw {

namespace {
constexpr int16_t cellheight = 24;
}

// Six rows of six bricks, each a random colour from 1 to 15. Every brick is painted one pixel
// wider than its cell, over the first column of its right neighbour, which the neighbour then
// paints back; the sixth column runs off the screen's right edge.
void buildwall(const gamestate& g, platform& pf) {
    int16_t iy = 0;
    for (;;) {
        int16_t ix = 0;
        while (ix * g.barsize < screenwidth) {
            ++ix;
            const int16_t ic = static_cast<int16_t>(pf.rnd.rand() % 15 + 1);
            pf.scr.setcolor(ic);
            for (int16_t itemp = 0; itemp < cellheight; ++itemp)
                pf.scr.line((ix - 1) * g.barsize, iy + itemp, ix * g.barsize, iy + itemp);
        }
        if (iy >= 110) break;
        iy = static_cast<int16_t>(iy + cellheight);
    }
}

// Paints black the grid cell that holds the point, wherever on the screen it lies. The
// divisions truncate toward zero, so points just left of or above the screen fall in column 0
// or row 0. Like a brick, each line is one pixel wider than the cell.
void erasecell(const gamestate& g, platform& pf, int16_t px, int16_t py) {
    pf.scr.setcolor(colour::black);
    const int16_t ix = static_cast<int16_t>(px / g.barsize);
    const int16_t iy = static_cast<int16_t>(py / cellheight);
    for (int16_t itemp = 0; itemp < cellheight; ++itemp)
        pf.scr.line(ix * g.barsize, iy * cellheight + itemp, ix * g.barsize + g.barsize,
                    iy * cellheight + itemp);
}

// One pixel 12 in from each cell's top-left corner, column by column.
void countblocks(gamestate& g, platform& pf) {
    g.nblocks = 0;
    for (int16_t itemp = 0; itemp <= 600; itemp = static_cast<int16_t>(itemp + 120))
        for (int16_t itemp2 = 0; itemp2 <= 5; ++itemp2)
            if (pf.scr.getpixel(itemp + 12, itemp2 * cellheight + 12) != colour::black) ++g.nblocks;
}

} // namespace pw
