// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "playfield/split.h"
#include "support/field.h"

namespace pw {
namespace {

using test::field;
using test::pausewatch;

// A started game whose balls stay below the hit zone for the first 30 frames, so that only the
// second ball's drain changes the score.
struct splitgame {
    // watch refers to f.g, so f has to be declared first. hst then points back into this object,
    // which must stay where it was built.
    field f;
    pausewatch watch{f.g};
    explicit splitgame(uint32_t score) {
        test::startgame(f);
        f.pf->hst = &watch;
        f.g.score = score;
    }
    // Afterwards watch tells what the pause showed, while f.g holds the state at the end of the
    // frame, when the second ball may already have moved on.
    frameoutcome frame(const char* keys = "") {
        for (const char* k = keys; *k; ++k) f.pf->kbd.type(static_cast<uint8_t>(*k));
        return runframe(f.g, *f.pf);
    }
};

TEST(SecondBall, DrainsFromTenAndParksOneMoveOn) {
    // The ninth frame draws the ball at 588,298 with 1 point left, then moves it to 583,293. The
    // tenth takes that point, so the ball goes off undrawn and stays there.
    splitgame s(10);
    std::vector<std::pair<int, int>> shown;
    std::vector<unsigned> scores;
    for (int i = 0; i < 12; ++i) {
        s.frame(i == 0 ? "d" : "");
        if (s.watch.splitshown) shown.push_back(s.watch.splitat);
        scores.push_back(s.f.g.score);
    }
    ASSERT_EQ(shown.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(shown[k], (std::pair{628 - 5 * int(k), 338 - 5 * int(k)})) << k;
    EXPECT_EQ(scores, (std::vector<unsigned>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(s.f.g.dopple, 0);
    EXPECT_EQ(s.f.g.splitx, 583);
    EXPECT_EQ(s.f.g.splity, 293);
}

TEST(SecondBall, StartWithTheLastPointGoesOffAtOnce) {
    // The only point goes in the frame that takes the d, so the ball is neither drawn nor moved
    // from its corner.
    splitgame s(1);
    s.frame("d");
    EXPECT_FALSE(s.watch.splitshown);
    EXPECT_EQ(s.f.g.score, 0u);
    EXPECT_EQ(s.f.g.dopple, 0);
    EXPECT_EQ(s.f.g.splitx, 628);
    EXPECT_EQ(s.f.g.splity, 338);
}

TEST(SecondBall, DAtScoreZeroWaitsForTheFirstPoint) {
    splitgame s(0);
    s.frame("l");
    s.frame("d");
    EXPECT_EQ(s.f.g.keypress, 'd');
    const int16_t x = s.f.g.x;
    for (int i = 0; i < 3; ++i) {
        s.frame();
        EXPECT_EQ(s.f.g.keypress, 'd');
        EXPECT_EQ(s.f.g.dopple, 0);
        EXPECT_EQ(s.f.g.x, x) << "the paddle stands while d waits";
    }
    // With points to spend the waiting d is taken: 30 falls to 29, and keypress returns to the l
    // typed before it.
    s.f.g.score = 30; // as after a hit
    s.frame();
    EXPECT_TRUE(s.watch.splitshown);
    EXPECT_EQ(s.watch.splitat, (std::pair{628, 338}));
    EXPECT_EQ(s.f.g.keypress, 'l');
    EXPECT_EQ(s.f.g.x, x + 5) << "the paddle goes on in the same frame";
    EXPECT_EQ(s.f.g.score, 29u);
}

TEST(SecondBall, AParksItWhereItsLastMoveLeftIt) {
    splitgame s(100);
    s.frame("d");
    // Five frames in all take 100 to 95. The last draws the ball at 608,318, then moves it to
    // 603,313, where the a leaves it.
    for (int i = 0; i < 4; ++i) s.frame();
    ASSERT_EQ(s.watch.splitat, (std::pair{608, 318}));
    s.frame("a");
    EXPECT_FALSE(s.watch.splitshown);
    EXPECT_EQ(s.f.g.dopple, 0);
    EXPECT_EQ(s.f.g.score, 95u) << "no drain while it is off";
    for (int i = 0; i < 3; ++i) {
        s.frame();
        EXPECT_EQ(s.f.g.splitx, 603);
        EXPECT_EQ(s.f.g.splity, 313);
    }
}

TEST(SecondBall, ParkedInTheZoneItsRingGoesOnScoring) {
    splitgame s(50);
    // The ring hits the wall even with dopple at 0. The first frame blackens the cells it scores
    // from, so the second gains nothing.
    s.f.g.splitx = 318, s.f.g.splity = 103; // off, inside the wall
    s.frame();
    EXPECT_GT(s.f.g.score, 50u);
    const uint32_t after = s.f.g.score;
    s.frame();
    EXPECT_EQ(s.f.g.score, after) << "its cells are black now";
    EXPECT_EQ(s.f.g.splitx, 318);
}

TEST(SecondBall, DWhileOnJumpsBackToTheCornerFreeOfCharge) {
    splitgame s(100);
    s.frame("d");
    s.frame();
    s.frame();
    // Four frames take 100 to 96, so this d costs no more than its frame's usual drain.
    s.frame("d");
    EXPECT_EQ(s.watch.splitat, (std::pair{628, 338}));
    EXPECT_EQ(s.f.g.score, 96u);
    s.frame();
    EXPECT_EQ(s.watch.splitat, (std::pair{623, 333}));
}

TEST(SecondBall, AWhileOffChangesOnlyTheKey) {
    splitgame s(20);
    const gamestate before = s.f.g;
    s.frame("a");
    EXPECT_EQ(s.f.g.keypress, 0);
    EXPECT_EQ(s.f.g.dopple, 0);
    EXPECT_EQ(s.f.g.score, 20u);
    EXPECT_EQ(s.f.g.splitx, before.splitx);
    EXPECT_EQ(s.f.g.splity, before.splity);
}

TEST(SecondBall, NewWallResetsItOnlyAtScoreZero) {
    for (uint32_t score : {0u, 7u}) {
        field f;
        test::startgame(f);
        f.g.score = score;
        f.g.dopple = score ? 1 : 0;
        // A reset would change all four values, so it shows at score 0, and its absence at 7.
        f.g.splitx = 203, f.g.splity = 103, f.g.splitxd = 0, f.g.splityd = 0;
        newwall(f.g, *f.pf);
        EXPECT_EQ(f.g.splitx, score ? 203 : 628) << score;
        EXPECT_EQ(f.g.splity, score ? 103 : 338) << score;
        EXPECT_EQ(f.g.splitxd, score ? 0 : 1) << score;
        EXPECT_EQ(f.g.splityd, score ? 0 : 1) << score;
        EXPECT_EQ(f.g.dopple, score ? 1 : 0) << score;
    }
}

} // namespace
} // namespace pw
