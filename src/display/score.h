// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// The highest score ever shown: ten digits, which the text buffer and the band below the
// paddle row are planned for.
inline constexpr uint32_t scoreceiling = 1200000000u;

// Top of every frame: the score is clamped, then its text replaced.
void capscore(gamestate& g);
void showscore(gamestate& g, platform& pf);

// The score as decimal text, most significant digit first, no sign or padding, into buf
// (at least 11 characters); 0 gives "0".
void ultoa10(uint32_t value, char* buf);

} // namespace pw
