// SPDX-License-Identifier: MIT
#include "playfield/ring.h"

#include "game/gamestate.h"
#include "playfield/ringangles.h"

namespace pw {

namespace {

// How far from 0 the whole-number offsets are checked against the full sum: well past every
// centre a ball can take and every radius the game uses.
constexpr int checkedreach = 1024;

int16_t floorof(const extended& p) {
    const int64_t t = truncated(p);
    return static_cast<int16_t>(p.negative && hasfraction(p) ? t - 1 : t);
}

int16_t ceilof(const extended& p) {
    const int64_t t = truncated(p);
    return static_cast<int16_t>(!p.negative && hasfraction(p) ? t + 1 : t);
}

void prepare(ringaxis& a) {
    for (std::size_t k = 0; k < a.p.size(); ++k) {
        a.down[k] = floorof(a.p[k]);
        a.up[k] = ceilof(a.p[k]);
    }
    // Accept centres outward from 0 for as long as every point agrees with the full sum; the
    // sum's rounding only grows with the distance, so the first disagreement ends the range.
    a.lo = a.hi = 0;
    const auto agrees = [&a](int c) {
        const auto centre = static_cast<int16_t>(c);
        for (int k = 0; k < 12; ++k) {
            const int v = centre + a.down[static_cast<std::size_t>(k)];
            const int fast = v >= 0 ? v : centre + a.up[static_cast<std::size_t>(k)];
            if (fast != a.full(k, centre)) return false;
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

ring makering(int16_t r) {
    ring g{};
    for (std::size_t k = 0; k < probeangles.size(); ++k) {
        g.x.p[k] = times(probeangles[k].cos, r);
        g.y.p[k] = times(probeangles[k].sin, r);
    }
    prepare(g.x);
    prepare(g.y);
    return g;
}

ballrings makeballrings(int16_t r) {
    return {r, makering(r), makering(static_cast<int16_t>(2 * r))};
}

const ballrings gamerings = makeballrings(gamestate{}.cr);

} // namespace pw
