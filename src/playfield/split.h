// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// The second ball, bought with points: it starts from the field's bottom-right corner, costs
// one point per frame and goes off by itself when the score reaches 0. A ball that goes off
// stays parked where it is, and its probe ring and erase circle go on working there.
void resetsplit(gamestate& g, platform& pf);
void stopsplit(gamestate& g, platform& pf);
void startsplit(gamestate& g, platform& pf);
void drainsplit(gamestate& g, platform& pf);

} // namespace pw
