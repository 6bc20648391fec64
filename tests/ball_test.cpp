// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "playfield/ball.h"
#include "support/field.h"
#include "support/screenbox.h"

namespace pw {
namespace {

using test::field;

// Centre positions after each of a run of moves of the main ball, from a start state.
std::vector<int> pathx(int cx, int cxd, int moves) {
    field f;
    f.g.cx = int16_t(cx);
    f.g.cxd = int16_t(cxd);
    f.g.cy = 103;
    std::vector<int> v{cx};
    for (int i = 0; i < moves; ++i) {
        moveball(f.g, *f.pf);
        v.push_back(f.g.cx);
    }
    return v;
}

std::vector<int> pathy(int cy, int cyd, int cx, int paddlex, int moves) {
    field f;
    f.g.cy = int16_t(cy);
    f.g.cyd = int16_t(cyd);
    f.g.cx = int16_t(cx);
    f.g.cxd = 1;
    f.g.x = int16_t(paddlex);
    std::vector<int> v{cy};
    for (int i = 0; i < moves; ++i) {
        moveball(f.g, *f.pf);
        v.push_back(f.g.cy);
        f.g.cx = int16_t(cx); // hold the ball over the same column
    }
    return v;
}

TEST(MoveBall, EdgeSequencesFollowTheOrderOfTheTests) {
    using v = std::vector<int>;
    EXPECT_EQ(pathx(618, 1, 3), (v{618, 623, 623, 618})) << "right";
    EXPECT_EQ(pathx(8, 0, 4), (v{8, 3, -2, 3, 8})) << "left";
    EXPECT_EQ(pathy(18, 0, 300, 0, 4), (v{18, 13, 8, 13, 18})) << "top";
    EXPECT_EQ(pathy(328, 1, 60, 0, 3), (v{328, 333, 333, 328})) << "caught at the paddle";
    EXPECT_EQ(pathy(328, 1, 400, 0, 5), (v{328, 333, 338, 338, 338, 338})) << "not caught";
}

TEST(MoveBall, FirstMoveFromTheStartCorner) {
    field f;
    moveball(f.g, *f.pf);
    EXPECT_EQ(f.g.cx, 623);
    EXPECT_EQ(f.g.cy, 333);
    EXPECT_EQ(f.g.cxd, 0);
    EXPECT_EQ(f.g.cyd, 0);
}

TEST(MoveBall, TurnsOnBothAxesAtACorner) {
    field f;
    f.g.cx = 3;
    f.g.cy = 13;
    moveball(f.g, *f.pf);
    EXPECT_EQ(f.g.cx, -2);
    EXPECT_EQ(f.g.cy, 8);
    EXPECT_EQ(f.g.cxd, 1);
    EXPECT_EQ(f.g.cyd, 1);
}

// A ball waiting on the paddle row, from every position and in both directions: the catch
// sees the centre as this move's horizontal tests left it.
void expectcatchrange(int paddlex, int lo, int hi) {
    for (int start = -2; start <= 623; start += 5)
        for (int16_t dir : {int16_t(0), int16_t(1)}) {
            field f;
            f.g.x = int16_t(paddlex);
            f.g.cx = int16_t(start);
            f.g.cxd = dir;
            f.g.cy = 338;
            f.g.cyd = 1;
            moveball(f.g, *f.pf);
            const bool inrange = f.g.cx >= lo && f.g.cx <= hi;
            EXPECT_EQ(f.g.cyd == 0, inrange) << "paddle " << paddlex << ", centre " << f.g.cx;
            EXPECT_EQ(f.g.cy, inrange ? 333 : 338) << "paddle " << paddlex << ", centre " << f.g.cx;
        }
}

TEST(MoveBall, CatchRangeAtBothEndsOfThePaddlesTravel) {
    expectcatchrange(0, -2, 138);
    expectcatchrange(495, 493, 623);
}

TEST(MoveBall, TouchingTheBodyAtOnePixelColumnCounts) {
    struct tcase {
        int cx; // after the horizontal move (moving right from cx - 5)
        int paddlex;
        bool caught;
    };
    // Body of x = 100: columns 106 to 226. Reachable centres are 3 more than a multiple of 5,
    // so set them directly: the catch is about the arithmetic.
    for (const tcase& c : {tcase{94, 100, true}, tcase{93, 100, false}, tcase{238, 100, true},
                           tcase{239, 100, false}}) {
        field f;
        f.g.x = int16_t(c.paddlex);
        f.g.cx = int16_t(c.cx - 5);
        f.g.cxd = 1;
        f.g.cy = 338;
        f.g.cyd = 1;
        moveball(f.g, *f.pf);
        ASSERT_EQ(f.g.cx, c.cx);
        EXPECT_EQ(f.g.cyd == 0, c.caught) << c.cx;
    }
}

TEST(MoveBall, EraseCircleBlackensTheOutlineOnly) {
    field f;
    f.scr().pixels().fill(6);
    f.g.cx = 300;
    f.g.cy = 100;
    moveball(f.g, *f.pf);
    EXPECT_EQ(f.scr().getpixel(312, 100), 0);
    EXPECT_EQ(f.scr().getpixel(300, 88), 0);
    EXPECT_EQ(f.scr().getpixel(300, 100), 6);
    EXPECT_EQ(f.scr().getpixel(313, 100), 6);
}

TEST(DrawBall, BothBallsInTheirColours) {
    field f;
    f.g.cx = 100, f.g.cy = 100, f.g.splitx = 300, f.g.splity = 200, f.g.splitr = 12;
    drawball(f.g, *f.pf);
    drawsplit(f.g, *f.pf);
    EXPECT_EQ(f.scr().getpixel(112, 100), 5);
    EXPECT_EQ(f.scr().getpixel(300, 212), 11);
    // Drawn again in black by their moves, nothing is left.
    f.g.dopple = 1;
    movesplit(f.g, *f.pf);
    moveball(f.g, *f.pf);
    EXPECT_EQ(test::countcolour(f.scr(), 0), screenwidth * screenheight);
}

TEST(MoveSplit, TurnsAtThePaddleRowAnywhere) {
    field f;
    f.g.dopple = 1;
    f.g.x = 0; // the paddle is far away
    f.g.splitx = 400, f.g.splity = 328, f.g.splitr = 12, f.g.splitxd = 1, f.g.splityd = 1;
    std::vector<int> ys{f.g.splity};
    for (int i = 0; i < 3; ++i) {
        movesplit(f.g, *f.pf);
        ys.push_back(f.g.splity);
    }
    EXPECT_EQ(ys, (std::vector<int>{328, 333, 333, 328}));
}

TEST(MoveSplit, OffItStaysButItsEraseCircleStillRuns) {
    field f;
    f.scr().pixels().fill(9);
    f.g.dopple = 0;
    f.g.splitx = 318, f.g.splity = 103, f.g.splitr = 12, f.g.splitxd = 1, f.g.splityd = 0;
    movesplit(f.g, *f.pf);
    EXPECT_EQ(f.g.splitx, 318);
    EXPECT_EQ(f.g.splity, 103);
    EXPECT_EQ(f.g.splitxd, 1);
    EXPECT_EQ(f.g.splityd, 0);
    EXPECT_EQ(f.scr().getpixel(330, 103), 0);
    EXPECT_EQ(f.scr().getpixel(318, 103), 9);
}

} // namespace
} // namespace pw
