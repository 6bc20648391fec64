// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "playfield/extended.h"

namespace pw {

struct ringpoint {
    int16_t x;
    int16_t y;
};

// One coordinate of the twelve points of a ring. The coordinate is the centre plus p, the
// radius times a cosine or sine, both the product and the sum rounded as the x87 rounds them,
// then truncated toward zero. Near the screen that is the centre plus floor(p) where the result
// is 0 or more, and plus ceil(p) where it would be below 0, which is what a frame uses. Far from
// it the sum itself rounds to a whole number when p lies very close to one, so there the sum is
// computed in full.
struct ringaxis {
    std::array<extended, 12> p;
    std::array<int16_t, 12> down; // floor(p)
    std::array<int16_t, 12> up;   // ceil(p)
    // The centres for which down and up are known to give the full sum's result.
    int16_t lo, hi;

    int16_t full(int k, int16_t centre) const {
        const extended sum = plus(toextended(centre), p[static_cast<std::size_t>(k)]);
        return static_cast<int16_t>(truncated(sum));
    }
    int16_t at(int k, int16_t centre) const {
        if (centre < lo || centre > hi) return full(k, centre);
        const int v = centre + down[static_cast<std::size_t>(k)];
        return static_cast<int16_t>(v >= 0 ? v : centre + up[static_cast<std::size_t>(k)]);
    }
};

// The twelve points of a ring at one radius, k = 0 to 11 in the order of the probe angles.
struct ring {
    ringaxis x, y;
    ringpoint point(int k, int16_t cx, int16_t cy) const { return {x.at(k, cx), y.at(k, cy)}; }
};

ring makering(int16_t r);

// A ball's two rings: the hit ring at its radius and the flash ring at twice that.
struct ballrings {
    int16_t radius;
    ring hit, flash;
};

ballrings makeballrings(int16_t r);

// The rings of the game's two balls, which both have radius 12: built before main runs, so that
// no frame prepares anything, and never changed.
extern const ballrings gamerings;

} // namespace pw
