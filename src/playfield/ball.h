// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// Each ball is drawn after the probe rings and erased after the pause, at the place its
// previous move gave it, so it is on the screen only while the frame waits.
void drawball(const gamestate& g, platform& pf);
void drawsplit(const gamestate& g, platform& pf);

// Erase, then the eight ordered motion tests. The second ball's erase circle runs even while
// it is off; it moves only while dopple is 1, and it turns at the paddle row anywhere.
void movesplit(gamestate& g, platform& pf);
void moveball(gamestate& g, platform& pf);

} // namespace pw
