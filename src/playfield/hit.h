// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// What every reader does on a solid pixel: a tone while the cell that holds the point is
// painted black, and the points for it.
void scorehit(gamestate& g, platform& pf, int16_t px, int16_t py);

} // namespace pw
