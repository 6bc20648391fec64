// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// Whether probeball runs the flash ring before each hit point: the main ball's probe does,
// the second ball's does not.
enum class flashring { off, on };

// Reads the hit ring of twelve points around a ball. A solid pixel there, while the ball is
// high enough on the screen, destroys the cell that holds it and scores. With the flash ring
// on, each hit point is preceded by a point at twice the radius that shows white for an
// instant and at once gets its colour back.
void probeball(gamestate& g, platform& pf, int16_t cx, int16_t cy, int16_t r, flashring flash);

} // namespace pw
