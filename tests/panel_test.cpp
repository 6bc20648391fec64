// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "display/panel.h"
#include "display/score.h"
#include "game/game.h"
#include "hosts/headless/headless.h"
#include "playfield/wall.h"
#include "support/field.h"
#include "support/screenbox.h"
#include "support/textpen.h"

namespace pw {
namespace {

using test::box;
using test::boxof;

using fixture = test::field;

std::unique_ptr<screen> panelalone() {
    fixture f;
    drawcredits(f.g, *f.pf);
    return std::make_unique<screen>(f.pf->scr);
}

// Each item of the panel as it is drawn, on its own: its anchor, colour, font and size.
struct item {
    const char* name;
    int x, y;
    test::pen pen;
    const char* text;
    box want; // the rows and columns it must keep to
};

const std::vector<item>& items() {
    static const std::vector<item> all = {
        {"tool credit", 12, 400, {12, 0, 1}, panel::toolcredit, {13, 400, 443, 407}},
        {"title", 12, 410, {12, 0, 1}, panel::title, {13, 410, 459, 417}},
        {"dedication 1", 12, 420, {12, 0, 1}, panel::dedication1, {13, 420, 251, 427}},
        {"dedication 2", 12, 430, {12, 0, 1}, panel::dedication2, {13, 430, 219, 437}},
        {"dedication 3", 12, 440, {12, 0, 1}, panel::dedication3, {13, 440, 307, 447}},
        {"blessing", 12, 359, {14, 0, 1}, panel::blessing, {13, 359, 275, 366}},
        {"exclamation", 12, 370, {10, 2, 8}, panel::exclamation, {12, 373, 272, 395}},
        {"help", 12, 450, {10, 2, 5}, panel::help, {12, 452, 297, 462}},
        {"thanks", 12, 468, {5, 2, 5}, panel::thanks, {12, 469, 349, 478}},
        {"docs credit", 350, 430, {8, 2, 5}, panel::docscredit, {350, 431, 639, 442}},
        {"build credit", 350, 450, {8, 2, 5}, panel::buildcredit, {350, 451, 639, 462}},
        {"mark letter", 278, 400, {15, 0, 1}, "C", {278, 400, 285, 407}},
    };
    return all;
}

std::unique_ptr<screen> alone(const item& it) {
    return test::textalone(it.x, it.y, it.pen, it.text);
}

box drawnalone(const item& it) {
    return boxof(*alone(it));
}

box markcircle() {
    auto s = std::make_unique<screen>();
    s->circle(281, 403, 8);
    return boxof(*s);
}

TEST(Panel, EachItemKeepsToItsRowsAndColumns) {
    for (const item& it : items()) {
        const box b = drawnalone(it);
        SCOPED_TRACE(it.name);
        ASSERT_FALSE(b.empty());
        EXPECT_GE(b.x0, it.want.x0);
        EXPECT_GE(b.y0, it.want.y0);
        EXPECT_LE(b.x1, it.want.x1);
        EXPECT_LE(b.y1, it.want.y1);
    }
    // The top rows that other parts of the game meet: the blessing's top row is 359 and the
    // help line's baseline is 460. The thanks' baseline is row 478, two rows above the edge:
    // a descender there would be cut off, so the lowest row is the baseline itself.
    EXPECT_EQ(drawnalone(items()[5]).y0, 359);
    EXPECT_EQ(drawnalone(items()[7]).y0, 452);
    EXPECT_EQ(drawnalone(items()[8]).y1, 478);
    const box c = markcircle();
    EXPECT_EQ(c.x0, 273);
    EXPECT_EQ(c.x1, 289);
    EXPECT_EQ(c.y0, 395);
    EXPECT_EQ(c.y1, 411);
}

// No two items share a pixel's rectangle, except the mark, which sits in the tool credit's
// blanks, and the circle's two lowest rows, which reach into the title line's rows over its
// blanks.
TEST(Panel, ItemsAndTheScoreNeverOverlap) {
    const box score{350, 354, 578, 390}; // every score text, ten digits at most
    const box circle = markcircle();
    for (size_t i = 0; i < items().size(); ++i) {
        const box a = drawnalone(items()[i]);
        SCOPED_TRACE(items()[i].name);
        EXPECT_FALSE(a.overlaps(score));
        for (size_t j = i + 1; j < items().size(); ++j) {
            if (std::strcmp(items()[j].name, "mark letter") == 0 &&
                std::strcmp(items()[i].name, "tool credit") == 0)
                continue;
            EXPECT_FALSE(a.overlaps(drawnalone(items()[j]))) << items()[j].name;
        }
        if (std::strcmp(items()[i].name, "tool credit") != 0 &&
            std::strcmp(items()[i].name, "title") != 0 &&
            std::strcmp(items()[i].name, "mark letter") != 0) {
            EXPECT_FALSE(a.overlaps(circle));
        }
    }
    EXPECT_FALSE(circle.overlaps(score));
}

// The mark stands free: no letter of any line comes within 4 pixels (half a character cell) of
// its circle, across or down, so that the circle neither cuts nor touches one.
TEST(Panel, NoLetterComesNearTheMark) {
    auto ring = std::make_unique<screen>();
    ring->circle(281, 403, 8);
    constexpr int margin = 4;
    for (const item& it : items()) {
        if (std::strcmp(it.name, "mark letter") == 0) continue;
        const auto drawn = alone(it);
        for (int y = 395 - margin; y <= 411 + margin; ++y)
            for (int x = 273 - margin; x <= 289 + margin; ++x) {
                if (!drawn->getpixel(x, y)) continue;
                for (int dy = -margin; dy <= margin; ++dy)
                    for (int dx = -margin; dx <= margin; ++dx)
                        ASSERT_EQ(ring->getpixel(x + dx, y + dy), 0)
                            << it.name << " at " << x << "," << y;
            }
    }
}

TEST(Panel, DrawsEveryItemInItsColour) {
    auto s = panelalone();
    for (const item& it : items()) {
        const auto drawn = alone(it);
        for (int i = 0; i < screenwidth * screenheight; ++i)
            if (drawn->pixels()[static_cast<size_t>(i)]) {
                ASSERT_EQ(s->pixels()[static_cast<size_t>(i)], it.pen.colour)
                    << it.name << " at " << i % screenwidth << "," << i / screenwidth;
            }
    }
    // The circle survives the credit line drawn over it, in light red, and the letter inside
    // it stays white.
    auto ring = std::make_unique<screen>();
    ring->circle(281, 403, 8);
    for (int i = 0; i < screenwidth * screenheight; ++i)
        if (ring->pixels()[static_cast<size_t>(i)]) {
            ASSERT_EQ(s->pixels()[static_cast<size_t>(i)], 12);
        }
}

TEST(Panel, NothingInRow358OrAbove) {
    fixture f;
    startup(f.g, *f.pf, 5);
    EXPECT_TRUE(boxof(f.pf->scr, -1, 0, 0, 639, 358).empty());
    EXPECT_EQ(boxof(f.pf->scr).y0, 359);
    EXPECT_EQ(f.pf->scr.pixels(), panelalone()->pixels());
}

TEST(Panel, LeavesTheSmallFontAtSizeFiveInDarkGrey) {
    fixture f;
    drawcredits(f.g, *f.pf);
    EXPECT_EQ(test::penof(f.pf->scr), (test::pen{8, 2, 5}));
}

// Drawn at start-up only: a panel pixel blackened later stays black through frames and walls.
TEST(Panel, IsDrawnOnceOnly) {
    class watcher final : public frameobserver {
      public:
        void beforeframe(gamestate& g, platform& pf, uint64_t frame) override {
            if (frame != 2) return;
            for (int16_t r = 0; r < 6; ++r)
                for (int16_t c = 0; c < 6; ++c)
                    erasecell(g, pf, static_cast<int16_t>(12 + 120 * c),
                              static_cast<int16_t>(12 + 24 * r));
        }
        bool afterframe(const gamestate&, platform&, uint64_t frame, frameoutcome o) override {
            sawnewwall = sawnewwall || o == frameoutcome::newwall;
            return frame >= 5;
        }
        bool sawnewwall = false;
    } obs;
    fixture f;
    startup(f.g, *f.pf, 5);
    const int hx = 13, hy = 452; // a pixel of the help line's "Q"
    ASSERT_EQ(f.pf->scr.getpixel(hx, hy), 10);
    f.pf->scr.putpixel(hx, hy, 0);
    auto panel = std::make_unique<screen>(f.pf->scr);
    playgame(f.g, *f.pf, obs);
    EXPECT_TRUE(obs.sawnewwall);
    EXPECT_EQ(f.pf->scr.getpixel(hx, hy), 0);
    for (int y = 391; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x)
            ASSERT_EQ(f.pf->scr.getpixel(x, y), panel->getpixel(x, y)) << x << "," << y;
}

// What a headless run shows after its first frame: the wall, the score "0" in light blue and
// the whole panel.
TEST(Panel, FirstFrameOfAHeadlessRunShowsScoreAndPanel) {
    options opt;
    opt.headless = true;
    opt.frames = 1;
    opt.seed = 11;
    headlesshost h(true, 60);
    ASSERT_EQ(rungame(opt, h), 0);
    const screen* shown = h.presented();
    ASSERT_NE(shown, nullptr);
    auto panel = panelalone();
    auto zero = std::make_unique<screen>();
    zero->setcolor(9);
    zero->settextstyle(2, 0, 12);
    zero->outtextxy(350, 350, "0");
    for (int y = 351; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x) {
            const int want = zero->getpixel(x, y) ? 9 : panel->getpixel(x, y);
            ASSERT_EQ(shown->getpixel(x, y), want) << x << "," << y;
        }
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) EXPECT_NE(shown->getpixel(12 + 120 * c, 12 + 24 * r), 0);
}

} // namespace
} // namespace pw
