// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "game/gamestate.h"
#include "playfield/ring.h"
#include "playfield/ringangles.h"
#include "support/x87oracle.h"

namespace pw {
namespace {

double approx(const extended& e) {
    const double m = std::ldexp(static_cast<double>(e.significand), e.exponent);
    return e.negative ? -m : m;
}

// On every target: the frozen values are normalised and, to a double's precision, the cosines
// and sines of their angles, so that a slip in a digit shows wherever the tests run.
TEST(RingAngles, FrozenValuesAreTheCosinesAndSinesOfTheirAngles) {
    EXPECT_EQ(probeangles[0].angle, 0.0);
    for (std::size_t k = 0; k < probeangles.size(); ++k) {
        const probeangle& a = probeangles[k];
        if (k > 0) {
            EXPECT_LT(probeangles[k - 1].angle, a.angle) << k;
        }
        EXPECT_NEAR(a.angle, static_cast<double>(k) * 6.2831853 / 12, 1e-15) << k;
        for (const extended* e : {&a.cos, &a.sin}) {
            const bool normal = e->significand == 0 ? !e->negative && e->exponent == 0
                                                    : (e->significand >> 63) == 1;
            EXPECT_TRUE(normal) << k;
        }
        EXPECT_NEAR(approx(a.cos), std::cos(a.angle), 2e-16) << k;
        EXPECT_NEAR(approx(a.sin), std::sin(a.angle), 2e-16) << k;
    }
}

#ifdef PIXELWALL_X87_ORACLE

// Here long double is the x87's: the frozen angles and their cosines and sines must be what it
// gives for the game's turn, bit for bit.
TEST(RingAngles, TheX87GivesTheFrozenValues) {
    const auto angles = oracle::angles(gamestate{}.fullcirclerad);
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(angles[k], probeangles[k].angle) << k;
        EXPECT_TRUE(oracle::bitsof(oracle::trig(angles[k], oracle::axis::x)) == probeangles[k].cos)
            << k;
        EXPECT_TRUE(oracle::bitsof(oracle::trig(angles[k], oracle::axis::y)) == probeangles[k].sin)
            << k;
    }
}

// The original loops while the angle is below the turn: the thirteenth pass must not run.
TEST(RingAngles, TwelvePassesEndExactlyOnTheGamesTurn) {
    const gamestate g;
    const long double step = static_cast<long double>(g.fullcirclerad) / 12.0L;
    EXPECT_EQ(static_cast<double>(probeangles[11].angle + step), g.fullcirclerad);
}

// Every 16-bit centre, every angle, both axes, at the game's two radii and a few others: the
// integer arithmetic gives the x87's sum bit for bit (at centre 0 the sum is the product
// itself), its truncation the x87's integer, and the prepared ring the same point.
TEST(Ring, GivesTheX87sPointForEveryCentre) {
    long cases = 0, differences = 0;
    for (const int16_t r : {int16_t{12}, int16_t{24}, int16_t{1}, int16_t{7}, int16_t{100}}) {
        const ring rg = makering(r);
        for (int k = 0; k < 12; ++k) {
            const auto i = static_cast<std::size_t>(k);
            for (const oracle::axis ax : {oracle::axis::x, oracle::axis::y}) {
                const bool isx = ax == oracle::axis::x;
                const extended& f = isx ? probeangles[i].cos : probeangles[i].sin;
                const ringaxis& a = isx ? rg.x : rg.y;
                const extended p = times(f, r);
                for (int c = -32768; c <= 32767; ++c) {
                    const auto centre = static_cast<int16_t>(c);
                    const long double want = oracle::coordinate(c, r, probeangles[i].angle, ax);
                    const auto whole = static_cast<int64_t>(want);
                    const extended sum = plus(toextended(c), p);
                    ++cases;
                    if (sum == oracle::bitsof(want) && truncated(sum) == whole &&
                        a.at(k, centre) == static_cast<int16_t>(whole))
                        continue;
                    if (++differences <= 5)
                        ADD_FAILURE()
                            << "r " << r << " k " << k << (isx ? " x" : " y") << " centre " << c
                            << ": " << a.at(k, centre) << " for " << whole;
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
    std::cout << cases << " centre, radius, angle and axis cases against the x87: " << differences
              << " differences\n";
}

#endif

// Either side of 0 the truncation turns: the point of angle 6 at radius 12 is 12 left of a
// centre that keeps it on the screen, but 11 left where it would fall off the left edge.
TEST(Ring, TruncatesTowardZeroEitherSideOfTheEdge) {
    const ring& rg = gamerings.hit;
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

// Far from the screen the sum itself rounds: at angle 6 the product is -12 plus a hair, and
// left of about -2000 the hair is lost, so the centre plus ceil(p) no longer holds.
TEST(Ring, FarCentresTakeTheRoundedSum) {
    const ring& rg = gamerings.hit;
    EXPECT_EQ(rg.x.at(6, 100), 88);
    EXPECT_EQ(rg.x.at(6, -100), -111);
    EXPECT_EQ(rg.x.at(6, -30000), -30012);
}

// The game's centres lie within the range where the whole-number offsets are used.
TEST(Ring, TheGamesCentresTakeTheWholeNumberOffsets) {
    for (const ring* rg : {&gamerings.hit, &gamerings.flash}) {
        EXPECT_LE(rg->x.lo, -2);
        EXPECT_GE(rg->x.hi, 628);
        EXPECT_LE(rg->y.lo, 8);
        EXPECT_GE(rg->y.hi, 338);
    }
    EXPECT_EQ(gamerings.radius, gamestate{}.cr);
}

} // namespace
} // namespace pw
