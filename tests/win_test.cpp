// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/score.h"
#include "display/win.h"
#include "game/game.h"
#include "hosts/headless/headless.h"
#include "playfield/wall.h"
#include "support/field.h"
#include "support/screenbox.h"
#include "support/textpen.h"

namespace pw {
namespace {

using test::boxof;

// Looks at the speaker and the screen at every step of the sweep, as a window would.
class sweepwatcher final : public host {
  public:
    struct step {
        bool on;
        uint32_t divisor;
        bool messageshown;
    };
    std::vector<step> steps;
    int frames = 0;

    void framedelay(const screen&, speaker&) override { ++frames; }
    void sweepdelay(const screen& scr, speaker& spk) override {
        steps.push_back(
            {spk.ison(), spk.currentdivisor(), !boxof(scr, 14, 225, 204, 389, 232).empty()});
    }
};

struct fixture : test::field {
    sweepwatcher watcher;
    fixture() { pf->hst = &watcher; }
};

void clearwall(gamestate& g, platform& pf) {
    for (int16_t r = 0; r < 6; ++r)
        for (int16_t c = 0; c < 6; ++c)
            erasecell(g, pf, static_cast<int16_t>(12 + 120 * c), static_cast<int16_t>(12 + 24 * r));
}

TEST(YouWin, SweepRisesFromSilenceTo1199Hz) {
    fixture f;
    youwin(f.g, *f.pf);
    ASSERT_EQ(f.watcher.steps.size(), 1200u);
    for (int i = 0; i < 1200; ++i) {
        const auto& s = f.watcher.steps[static_cast<size_t>(i)];
        if (i <= 18) {
            EXPECT_FALSE(s.on) << "step " << i;
        } else {
            EXPECT_TRUE(s.on) << "step " << i;
            EXPECT_EQ(s.divisor, speaker::timerclock / static_cast<uint32_t>(i)) << "step " << i;
        }
    }
    EXPECT_EQ(f.watcher.steps[19].divisor, 62799u); // 19 Hz
    EXPECT_EQ(f.watcher.steps[1199].divisor, 995u); // 1199 Hz
    EXPECT_FALSE(f.pf->spk.ison());
    EXPECT_EQ(f.watcher.frames, 0);
}

TEST(YouWin, MessageShowsDuringTheSweepAndIsGoneAfterIt) {
    fixture f;
    startup(f.g, *f.pf, 3);
    newwall(f.g, *f.pf);
    clearwall(f.g, *f.pf);
    f.g.score = 360;
    showscore(f.g, *f.pf);
    auto before = std::make_unique<screen>(f.pf->scr);
    youwin(f.g, *f.pf);
    for (const auto& s : f.watcher.steps) ASSERT_TRUE(s.messageshown);
    EXPECT_EQ(f.pf->scr.pixels(), before->pixels());
    EXPECT_EQ(test::penof(f.pf->scr), (test::pen{0, 2, 12})) << "the message's black strokes";
}

// A laser in flight may cross the message's rectangle: the black strokes take away the parts
// of it that they cross and nothing else.
TEST(YouWin, MessageCutsALaserInFlightWhereItsStrokesCross) {
    fixture f;
    f.pf->scr.setcolor(8);
    f.pf->scr.line(233, 230, 233, 210);
    const auto strokes = test::textalone(225, 200, test::pen{15, 2, 12}, "You win!");
    youwin(f.g, *f.pf);
    int cut = 0;
    for (int y = 210; y <= 230; ++y) {
        const int want = strokes->getpixel(233, y) ? 0 : 8;
        EXPECT_EQ(f.pf->scr.getpixel(233, y), want) << y;
        cut += want == 0;
    }
    EXPECT_GT(cut, 0);
    EXPECT_EQ(test::countcolour(f.pf->scr, 8), 21 - cut);
}

TEST(YouWin, ChangesNothingOfTheGame) {
    fixture f;
    gamestate& g = f.g;
    g.keypress = 'k', g.keybuf = 'l', g.x = 233, g.cx = 400, g.cy = 77, g.cxd = 1, g.cyd = 0;
    g.score = 4321, g.dopple = 1, g.splitx = 50, g.splity = 60, g.splitxd = 0, g.splityd = 1;
    g.ms = 1, g.mx = 233, g.my = 215, g.nblocks = 0;
    const gamestate was = g;
    youwin(g, *f.pf);
    EXPECT_EQ(g.keypress, was.keypress);
    EXPECT_EQ(g.keybuf, was.keybuf);
    EXPECT_EQ(g.x, was.x);
    EXPECT_EQ(g.cx, was.cx);
    EXPECT_EQ(g.cy, was.cy);
    EXPECT_EQ(g.cxd, was.cxd);
    EXPECT_EQ(g.cyd, was.cyd);
    EXPECT_EQ(g.score, was.score);
    EXPECT_EQ(g.points, was.points);
    EXPECT_STREQ(g.mystring, was.mystring);
    EXPECT_EQ(g.dopple, was.dopple);
    EXPECT_EQ(g.splitx, was.splitx);
    EXPECT_EQ(g.splity, was.splity);
    EXPECT_EQ(g.splitxd, was.splitxd);
    EXPECT_EQ(g.splityd, was.splityd);
    EXPECT_EQ(g.ms, was.ms);
    EXPECT_EQ(g.mx, was.mx);
    EXPECT_EQ(g.my, was.my);
}

TEST(YouWin, HeadlessSweepTakesOnePointEightSecondsOfGameTime) {
    auto pf = std::make_unique<platform>();
    headlesshost h(false, 60);
    pf->hst = &h;
    gamestate g;
    youwin(g, *pf);
    EXPECT_EQ(pf->spk.time(), 1200u * 1500u);
}

// The frame that finds no brick plays the sweep and ends there: no pause, no key test, and the
// next wall starts with the score and the keys as they were.
TEST(YouWin, ClearedWallEndsTheFrameAndTheScoreCarriesOver) {
    class clearer final : public frameobserver {
      public:
        std::vector<frameoutcome> outcomes;
        std::vector<uint32_t> scores;
        void beforeframe(gamestate& g, platform& pf, uint64_t frame) override {
            if (frame == 3) {
                clearwall(g, pf);
                g.score = 770;
                pf.kbd.type('q'); // read in the winning frame: it must not quit there
            }
        }
        bool afterframe(const gamestate& g, platform&, uint64_t frame, frameoutcome o) override {
            outcomes.push_back(o);
            scores.push_back(g.score);
            return frame >= 6;
        }
    } obs;
    fixture f;
    startup(f.g, *f.pf, 9);
    const uint64_t frames = playgame(f.g, *f.pf, obs);
    ASSERT_EQ(obs.outcomes.size(), 4u); // the quit comes in frame 4, after the new wall
    EXPECT_EQ(frames, 4u);
    EXPECT_EQ(obs.outcomes[1], frameoutcome::next);
    EXPECT_EQ(obs.outcomes[2], frameoutcome::newwall);
    EXPECT_EQ(obs.outcomes[3], frameoutcome::quit);
    EXPECT_EQ(obs.scores[3], 770u);
    EXPECT_EQ(f.watcher.steps.size(), 1200u);
    EXPECT_EQ(f.watcher.frames, 3); // frames 1, 2 and 4 paused; the winning frame did not
    EXPECT_EQ(f.g.nblocks, 36);
    EXPECT_STREQ(f.g.mystring, "770");
}

} // namespace
} // namespace pw
