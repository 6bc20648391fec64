// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "playfield/laser.h"
#include "playfield/paddle.h"
#include "playfield/wall.h"
#include "support/field.h"
#include "support/screenbox.h"

namespace pw {
namespace {

using test::field;

std::vector<int> columncolours(const screen& s, int column, int from, int to) {
    std::vector<int> v;
    for (int y = from; y <= to; ++y) v.push_back(s.getpixel(column, y));
    return v;
}

// Fires from paddle position x and flies the whole way, one step per frame as the game does.
int flyall(field& f, int x) {
    f.g.x = int16_t(x);
    firelaser(f.g, *f.pf);
    int steps = 0;
    while (f.g.ms == 1 && steps < 1000) {
        movelaser(f.g, *f.pf);
        ++steps;
    }
    return steps;
}

TEST(FireLaser, ColumnIsTheBodysRightEndAtTheLaunch) {
    for (auto [x, column] : {std::pair{0, 126}, {5, 131}, {495, 621}}) {
        field f;
        f.g.x = int16_t(x);
        firelaser(f.g, *f.pf);
        EXPECT_EQ(f.g.mx, x + 6);
        EXPECT_EQ(f.g.my, 350);
        EXPECT_EQ(f.g.ms, 1);
        EXPECT_EQ(columncolours(f.scr(), column, 337, 351),
                  (std::vector<int>{0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0}));
        EXPECT_EQ(test::countcolour(f.scr(), 8), 13);
    }
}

TEST(MoveLaser, FirstStepImageAndTail) {
    field f;
    f.g.x = 0;
    drawpaddle(f.g, *f.pf);
    firelaser(f.g, *f.pf);
    movelaser(f.g, *f.pf);
    EXPECT_EQ(f.g.my, 345);
    std::vector<int> want(12, 8);
    want.insert(want.end(), 6, 0);
    EXPECT_EQ(columncolours(f.scr(), 126, 333, 350), want);
    EXPECT_EQ(f.g.score, 0u) << "the launch image is not a hit";
}

TEST(MoveLaser, FlightTakesSixtyEightStepsAndClearsItsColumn) {
    field f;
    EXPECT_EQ(flyall(f, 250), 68);
    EXPECT_EQ(f.g.my, 10);
    EXPECT_EQ(f.g.ms, 0);
    EXPECT_EQ(test::countcolour(f.scr(), 8), 0);
    EXPECT_EQ(f.g.score, 0u);
    // A step with no shot in flight left is a no-op once the top is reached.
    movelaser(f.g, *f.pf);
    EXPECT_EQ(f.g.my, 10);
}

TEST(MoveLaser, StaysInItsColumnWhenThePaddleMoves) {
    field f;
    f.g.x = 0;
    firelaser(f.g, *f.pf);
    f.g.x = 300;
    movelaser(f.g, *f.pf);
    EXPECT_EQ(f.scr().getpixel(126, 340), 8);
    EXPECT_EQ(test::countcolour(f.scr(), 8), 12);
}

// The shot's own image is not a target: a flight through an empty column scores nothing and
// leaves everything outside its column as it was, the paddle row, the score's rows and the
// panel's top line included.
TEST(MoveLaser, EmptyColumnScoresNothingAndCutsNothing) {
    field f;
    auto& s = f.scr();
    for (int y = 336; y <= 400; y += 3) {
        s.setcolor(y % 15 + 1);
        s.line(0, y, 639, y);
    }
    s.setcolor(14);
    s.line(0, 359, 639, 359);
    s.setcolor(0);
    s.line(246, 0, 246, 350); // the shot's column, up to the paddle row, holds nothing
    f.g.x = 120;
    drawpaddle(f.g, *f.pf);
    erasepaddleright(f.g, *f.pf);
    const auto before = std::make_unique<screen::pixels_t>(s.pixels()); // too big for a stack
    EXPECT_EQ(flyall(f, 120), 68);
    EXPECT_EQ(f.g.score, 0u);
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x) {
            if (x == 246 && y <= 350) continue;
            ASSERT_EQ(s.getpixel(x, y), (*before)[size_t(y * screenwidth + x)]) << x << "," << y;
        }
}

TEST(MoveLaser, DestroysTheBricksOfItsColumnTenPointsEach) {
    for (int colour : {3, 8}) { // a brick in the shot's own colour is a brick all the same
        field f;
        test::startgame(f);
        for (int row = 0; row < 6; ++row) {
            f.scr().setcolor(colour);
            for (int y = row * 24; y < row * 24 + 24; ++y) f.scr().line(120, y, 239, y);
        }
        EXPECT_EQ(flyall(f, 0), 68);
        EXPECT_EQ(f.g.score, 60u) << "colour " << colour;
        countblocks(f.g, *f.pf);
        EXPECT_EQ(f.g.nblocks, 30);
        for (int row = 0; row < 6; ++row) EXPECT_EQ(f.scr().getpixel(132, row * 24 + 12), 0);
        EXPECT_NE(f.scr().getpixel(252, 12), 0) << "the next column keeps its bricks";
    }
}

TEST(MoveLaser, BrickScoresInTheStepWhoseWindowFirstReachesIt) {
    field f;
    f.g.x = 0;
    f.scr().setcolor(2);
    for (int y = 120; y < 144; ++y) f.scr().line(120, y, 239, y); // row 5 of column 1
    firelaser(f.g, *f.pf);
    int steps = 0;
    while (f.g.score == 0 && f.g.ms == 1) {
        movelaser(f.g, *f.pf);
        ++steps;
    }
    // The window's top is my - 12: row 143 is reached when my is 155.
    EXPECT_EQ(f.g.my, 155);
    EXPECT_EQ(steps, 39);
    EXPECT_EQ(f.g.score, 10u);
}

// One step from my = 345 to 340 reads rows 328 + tmy. A solid pixel is put on one row of the
// window at a time: a brick colour hits on every probe row; the shot's own colour hits only
// outside the rows of the image the step before left (333 to 344).
TEST(MoveLaser, ProbeRowsOfAStepAndItsOwnImage) {
    const std::vector<int> probes = {0, 1, 2, 3, 4, 5, 7, 9, 11, 14, 17};
    for (int colour : {1, 8})
        for (int d = 0; d <= 17; ++d) {
            field f;
            f.g.x = 0;
            firelaser(f.g, *f.pf);
            movelaser(f.g, *f.pf);
            const int row = 328 + d;
            f.scr().putpixel(126, row, colour);
            movelaser(f.g, *f.pf);
            const bool probed = std::find(probes.begin(), probes.end(), d) != probes.end();
            const bool own = colour == 8 && row >= 333 && row <= 344;
            EXPECT_EQ(f.g.score, probed && !own ? 10u : 0u) << "colour " << colour << " tmy " << d;
        }
}

TEST(MoveLaser, LastStepReadsAboveTheScreenWithoutHitting) {
    field f;
    f.g.x = 0;
    firelaser(f.g, *f.pf);
    while (f.g.my > 15) movelaser(f.g, *f.pf);
    ASSERT_EQ(f.g.ms, 1);
    f.scr().setcolor(4);
    f.scr().line(0, 0, 639, 0); // solid at the top, but the reads at -2 and -1 find nothing
    f.scr().setcolor(0);
    f.scr().line(126, 0, 126, 0);
    movelaser(f.g, *f.pf);
    EXPECT_EQ(f.g.my, 10);
    EXPECT_EQ(f.g.ms, 0);
    EXPECT_EQ(f.g.score, 0u);
    EXPECT_EQ(columncolours(f.scr(), 126, 0, 13), std::vector<int>(14, 0));
}

// Through the frame: k before any movement key stays in keypress, so the next shot leaves in
// the frame after the last step of the one before.
TEST(Laser, KWithNoMovementKeyRelaunchesEverySixtyEightFrames) {
    field f;
    test::startgame(f);
    f.pf->kbd.type('k');
    std::vector<int> launches;
    for (int frame = 1; frame <= 140; ++frame) {
        runframe(f.g, *f.pf);
        EXPECT_EQ(f.g.keypress, 'k');
        if (f.g.ms == 1 && f.g.my == 345) launches.push_back(frame);
    }
    EXPECT_EQ(launches, (std::vector<int>{1, 69, 137}));
}

TEST(Laser, KDuringAFlightLaunchesNothing) {
    field f;
    test::startgame(f);
    for (const char* k : {"l", "k", "", "", "k"}) {
        if (*k) f.pf->kbd.type(static_cast<uint8_t>(*k));
        runframe(f.g, *f.pf);
    }
    EXPECT_EQ(f.g.ms, 1);
    EXPECT_EQ(f.g.my, 350 - 4 * 5) << "the first shot flies on";
    EXPECT_EQ(f.g.mx, 5 + 6);
    EXPECT_EQ(f.g.keypress, 'l');
}

} // namespace
} // namespace pw
