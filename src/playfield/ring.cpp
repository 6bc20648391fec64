// SPDX-License-Identifier: MIT
#include "playfield/ring.h"

#include <cmath>

namespace pw {

namespace {

// How far from 0 the whole-number offsets are checked against the exact sum: well past every
// centre a ball can take and every radius the game uses.
constexpr int checkedreach = 1024;

void prepare(ringaxis& a) {
    for (size_t k = 0; k < a.p.size(); ++k) {
        a.down[k] = static_cast<int16_t>(std::floor(a.p[k]));
        a.up[k] = static_cast<int16_t>(std::ceil(a.p[k]));
    }
    // Accept centres outward from 0 for as long as every point agrees with the exact sum; the
    // sum's rounding only grows with the distance, so the first disagreement ends the range.
    a.lo = a.hi = 0;
    const auto agrees = [&a](int c) {
        const auto centre = static_cast<int16_t>(c);
        for (int k = 0; k < 12; ++k) {
            const int v = centre + a.down[static_cast<size_t>(k)];
            const int fast = v >= 0 ? v : centre + a.up[static_cast<size_t>(k)];
            if (fast != a.exact(k, centre)) return false;
        }
        return true;
    };
    if (!agrees(0)) {
        a.lo = 1, a.hi = 0; // no centre at all
        return;
    }
    while (a.hi < checkedreach && agrees(a.hi + 1)) ++a.hi;
    while (a.lo > -checkedreach && agrees(a.lo - 1)) --a.lo;
}

} // namespace

ring makering(double fullcirclerad, int16_t r) {
    ring g{};
    const auto angles = probeangles(fullcirclerad);
    for (size_t k = 0; k < angles.size(); ++k) {
        const long double a = angles[k];
        g.x.p[k] = std::cos(a) * r;
        g.y.p[k] = std::sin(a) * r;
    }
    prepare(g.x);
    prepare(g.y);
    return g;
}

const ballrings& ringsof(double fullcirclerad, int16_t r) {
    struct kept {
        bool made;
        double turn;
        int16_t r;
        ballrings rings;
    };
    // A handful is all any caller uses; past that the oldest makes room.
    static std::array<kept, 4> shelf{};
    static size_t next = 0;
    for (const kept& e : shelf)
        if (e.made && e.r == r && e.turn == fullcirclerad) return e.rings;
    kept& e = shelf[next++ % shelf.size()];
    e = {true,
         fullcirclerad,
         r,
         {makering(fullcirclerad, r), makering(fullcirclerad, static_cast<int16_t>(2 * r))}};
    return e.rings;
}

} // namespace pw
