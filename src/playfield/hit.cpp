// SPDX-License-Identifier: MIT
#include "playfield/hit.h"

#include "playfield/wall.h"

namespace pw {

// The score may pass its cap here; the cap is applied at the top of the next frame.
void scorehit(gamestate& g, platform& pf, int16_t px, int16_t py) {
    pf.spk.sound(1200);
    g.score += g.points;
    erasecell(g, pf, px, py);
    pf.spk.nosound();
}

} // namespace pw
