// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// A shot rises from the right end of the paddle's body, in the column that end had at the
// launch, 5 pixels per frame, destroying whatever solid it meets on the way.
void firelaser(gamestate& g, platform& pf);
// One flight step: move, probe the window, draw the new image and black out the tail; the step
// that reaches the top ends the flight.
void movelaser(gamestate& g, platform& pf);

} // namespace pw
