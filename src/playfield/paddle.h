// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

enum class paddlestep { left, right };

// The paddle is never erased as a whole: each frame it paints its footprint again, a black
// eraser one step plus one pixel wide on each side of the white body, so that after a step the
// trailing eraser covers exactly what the old body left outside the new one.
void movepaddle(gamestate& g, platform& pf, paddlestep dir);
// The left eraser and the body.
void drawpaddle(const gamestate& g, platform& pf);
// The right eraser, drawn later in the frame than the rest of the footprint.
void erasepaddleright(const gamestate& g, platform& pf);

} // namespace pw
