// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "game/gamestate.h"
#include "playfield/probe.h"
#include "playfield/ring.h"

namespace pw {
namespace {

// The prepared ring must give the very points of the extended-precision computation for every
// centre, not only those a ball can take: the whole range of 16-bit coordinates whose points
// still fit 16 bits, at the radii of the game's two rings and a few others.
TEST(Ring, GivesTheExtendedPrecisionPointForEveryCentre) {
    const gamestate g;
    const auto angles = probeangles(g.fullcirclerad);
    for (const int16_t r : {int16_t{12}, int16_t{24}, int16_t{1}, int16_t{7}, int16_t{100}}) {
        const ring rg = makering(g.fullcirclerad, r);
        long mismatches = 0;
        for (int c = -32000; c <= 32000; ++c)
            for (int k = 0; k < 12; ++k) {
                const auto centre = static_cast<int16_t>(c);
                const ringpoint want = probepoint(centre, centre, r, angles[static_cast<std::size_t>(k)]);
                const ringpoint got = rg.point(k, centre, centre);
                if (got.x != want.x || got.y != want.y) {
                    if (++mismatches <= 5)
                        ADD_FAILURE() << "r " << r << " centre " << c << " k " << k << ": " << got.x
                                      << "," << got.y << " for " << want.x << "," << want.y;
                }
            }
        EXPECT_EQ(mismatches, 0) << "r " << r;
    }
}

// Either side of 0 the truncation turns: the point of angle 6 at radius 12 is 12 left of a
// centre that keeps it on the screen, but 11 left where it would fall off the left edge.
TEST(Ring, TruncatesTowardZeroEitherSideOfTheEdge) {
    const gamestate g;
    const ring rg = makering(g.fullcirclerad, 12);
    struct tcase {
        int k;
        int16_t cx, cy;
        int x, y;
    };
    const tcase cases[] = {
        {6, 12, 100, 0, 100}, {6, 11, 100, 0, 100},    {6, -2, 8, -13, 8},      {9, 100, 8, 99, -3},
        {9, 100, 12, 99, 0},  {3, 203, 103, 203, 114}, {1, 203, 103, 213, 108},
    };
    for (const tcase& c : cases) {
        const ringpoint p = rg.point(c.k, c.cx, c.cy);
        EXPECT_EQ(p.x, c.x) << "k " << c.k << " centre " << c.cx << "," << c.cy;
        EXPECT_EQ(p.y, c.y) << "k " << c.k << " centre " << c.cx << "," << c.cy;
    }
}

// The game's centres lie within the range where the whole-number offsets are used.
TEST(Ring, TheGamesCentresTakeTheWholeNumberOffsets) {
    const gamestate g;
    for (const int16_t r : {int16_t{12}, int16_t{24}}) {
        const ring rg = makering(g.fullcirclerad, r);
        EXPECT_LE(rg.x.lo, -2) << r;
        EXPECT_GE(rg.x.hi, 628) << r;
        EXPECT_LE(rg.y.lo, 8) << r;
        EXPECT_GE(rg.y.hi, 338) << r;
    }
}

// Kept rings are found again by turn and radius, also after more of them than are kept were
// asked for.
TEST(Ring, KeptRingsAnswerForTheirOwnTurnAndRadius) {
    const gamestate g;
    const auto same = [](const ring& a, const ring& b) {
        for (int k = 0; k < 12; ++k)
            for (const int16_t c : {int16_t{-500}, int16_t{0}, int16_t{300}, int16_t{2000}})
                if (a.point(k, c, c).x != b.point(k, c, c).x ||
                    a.point(k, c, c).y != b.point(k, c, c).y)
                    return false;
        return true;
    };
    for (int round = 0; round < 3; ++round)
        for (const int16_t r : {int16_t{12}, int16_t{3}, int16_t{5}, int16_t{9}, int16_t{40}}) {
            const ballrings& got = ringsof(g.fullcirclerad, r);
            EXPECT_TRUE(same(got.hit, makering(g.fullcirclerad, r))) << r;
            EXPECT_TRUE(same(got.flash, makering(g.fullcirclerad, int16_t(2 * r)))) << r;
        }
    // Another turn is another ring.
    EXPECT_TRUE(same(ringsof(6.0, 12).hit, makering(6.0, 12)));
    EXPECT_FALSE(same(ringsof(6.0, 12).hit, ringsof(g.fullcirclerad, 12).hit));
}

} // namespace
} // namespace pw
