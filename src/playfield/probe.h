// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

struct ringpoint {
    int16_t x;
    int16_t y;
};

// The twelve probe angles, k turns of fullcirclerad / 12 added up one after another. The
// game's turn falls short of 2 pi, and that shortfall decides several of the points.
std::array<double, 12> probeangles(double fullcirclerad);

// The point at an angle and radius around a centre, carried in extended precision and
// truncated toward zero, as the original's floating-point unit did it.
ringpoint probepoint(int16_t cx, int16_t cy, int16_t r, double angle);

// Reads the hit ring of twelve points around a ball. A solid pixel there, while the ball is
// high enough on the screen, destroys the cell that holds it and scores. With flash, each hit
// point is preceded by a point at twice the radius that shows white for an instant and at once
// gets its colour back.
void probeball(gamestate& g, platform& pf, int16_t cx, int16_t cy, int16_t r, bool flash);

} // namespace pw
