// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// The cleared wall's fanfare: "You win!" while the speaker sweeps up from silence to 1199 Hz,
// then the message is taken away again. Nothing of the game's state changes.
void youwin(const gamestate& g, platform& pf);

} // namespace pw
