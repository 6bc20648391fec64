// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

#include "playfield/probe.h"

namespace pw {

// One coordinate of the twelve points of a ring, prepared once so that a frame does no
// trigonometry. The exact coordinate is the centre plus the extended-precision product p of the
// radius and a cosine or sine, truncated toward zero. Near the screen that is the centre plus
// floor(p) where the result is 0 or more, and plus ceil(p) where it would be below 0. Far from
// it the extended sum itself rounds to a whole number when p lies very close to one, so there
// the exact sum is taken.
struct ringaxis {
    std::array<long double, 12> p;
    std::array<int16_t, 12> down; // floor(p)
    std::array<int16_t, 12> up;   // ceil(p)
    // The centres for which down and up are known to give the exact sum.
    int16_t lo, hi;

    int16_t exact(int k, int16_t centre) const {
        return static_cast<int16_t>(static_cast<long double>(centre) + p[static_cast<size_t>(k)]);
    }
    int16_t at(int k, int16_t centre) const {
        if (centre < lo || centre > hi) return exact(k, centre);
        const int v = centre + down[static_cast<size_t>(k)];
        return static_cast<int16_t>(v >= 0 ? v : centre + up[static_cast<size_t>(k)]);
    }
};

// The twelve points of a ring at one radius, from the same angles and the same extended
// products as probepoint.
struct ring {
    ringaxis x, y;
    ringpoint point(int k, int16_t cx, int16_t cy) const { return {x.at(k, cx), y.at(k, cy)}; }
};

ring makering(double fullcirclerad, int16_t r);

// A ball's two rings: the hit ring at its radius and the flash ring at twice that.
struct ballrings {
    ring hit, flash;
};

// The rings for a turn and a ball's radius, prepared on first use and kept: the game asks for
// the same ones every frame. The reference stays good until rings for four other turns or
// radii have been asked for.
const ballrings& ringsof(double fullcirclerad, int16_t r);

} // namespace pw
