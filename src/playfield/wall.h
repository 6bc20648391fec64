// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// The wall has no representation in memory: a brick is the coloured pixels of its 120 x 24
// cell, and a cell counts as holding a brick while its census point is not black.
void buildwall(const gamestate& g, platform& pf);
void erasecell(const gamestate& g, platform& pf, int16_t px, int16_t py);
void countblocks(gamestate& g, platform& pf);

} // namespace pw
