// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "display/score.h"
#include "game/game.h"
#include "playfield/wall.h"
#include "support/field.h"
#include "support/screenbox.h"
#include "support/textpen.h"

namespace pw {
namespace {

using test::boxof;

using fixture = test::field;

// The score's pen: light blue, size 12 of the small font.
constexpr test::pen scorepen{9, 2, 12};

// The score alone, as it should look: at (350, 350) in its pen.
std::unique_ptr<screen> scorealone(const char* text) {
    return test::textalone(350, 350, scorepen, text);
}

TEST(CapScore, ClampsOnlyAboveTheCeiling) {
    struct clamp {
        uint32_t before, after;
    };
    // Both sides of the edge are tried: 1200000000 itself stays, 1200000001 comes down by one.
    // 4294967295 is the largest uint32_t, which a signed comparison would take for -1 and let
    // through.
    for (const clamp& c : {clamp{0, 0}, clamp{10, 10}, clamp{1199999999, 1199999999},
                           clamp{1200000000, 1200000000}, clamp{1200000001, 1200000000},
                           clamp{1200000370, 1200000000}, clamp{4294967295u, 1200000000}}) {
        gamestate g;
        g.score = c.before;
        capscore(g);
        EXPECT_EQ(g.score, c.after) << c.before;
    }
}

TEST(ScoreText, DecimalWithoutPaddingOrSign) {
    struct text {
        uint32_t value;
        const char* digits;
    };
    for (const text& t :
         {text{0, "0"}, text{9, "9"}, text{10, "10"}, text{1200000000, "1200000000"},
          text{4294967295u, "4294967295"}, text{100, "100"}}) {
        char buf[48];
        // With the buffer full of x, digits without a terminator would read as 0xxx and fail the
        // comparison. The longest value has ten digits and so needs 11 of the 48 bytes.
        std::memset(buf, 'x', sizeof buf);
        ultoa10(t.value, buf);
        EXPECT_STREQ(buf, t.digits);
    }
}

TEST(ShowScore, FirstFrameLeavesOnlyTheZeroInLightBlue) {
    fixture f;
    startup(f.g, *f.pf, 1);
    // showscore draws straight into f.pf->scr, so the picture startup left has to be copied first.
    auto before = std::make_unique<screen>(f.pf->scr);
    showscore(f.g, *f.pf);
    EXPECT_STREQ(f.g.mystring, "0");
    auto zero = scorealone("0");
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x) {
            // A pixel lit in the lone zero must be 9 here; elsewhere the picture from before the
            // call must show through unchanged.
            const int want = zero->getpixel(x, y) ? 9 : before->getpixel(x, y);
            ASSERT_EQ(f.pf->scr.getpixel(x, y), want) << x << "," << y;
        }
}

TEST(ShowScore, DigitsStandInTheirRowsFromTheAnchor) {
    struct shown {
        uint32_t score;
        int x1; // the text's rightmost column
    };
    // The right edges fit a 1 that advances 20 columns and other digits that advance 24: 366 + 20
    // = 386 for 10, and 366 + 20 + 8 * 24 = 578 for the ten digits.
    for (const shown& s : {shown{0, 366}, shown{9, 366}, shown{10, 386}, shown{1200000000, 578}}) {
        fixture f;
        f.g.score = s.score;
        showscore(f.g, *f.pf);
        const auto b = boxof(f.pf->scr, 9);
        EXPECT_EQ(b.x0, 350) << s.score;
        EXPECT_EQ(b.x1, s.x1) << s.score;
        EXPECT_EQ(b.y0, 358) << s.score;
        EXPECT_EQ(b.y1, 382) << s.score;
        EXPECT_EQ(test::countcolour(f.pf->scr, 9) + test::countcolour(f.pf->scr, 0),
                  screenwidth * screenheight);
    }
}

// Each frame rubs out the text it drew last, whatever the new one is: fewer digits, more
// digits, or the same.
TEST(ShowScore, ErasesThePreviousTextCompletely) {
    struct change {
        uint32_t from, to;
        const char* shown;
    };
    for (const change& c : {change{10, 9, "9"}, change{9, 10, "10"}, change{1000, 999, "999"},
                            change{77, 77, "77"}, change{1200000000, 0, "0"}}) {
        fixture f;
        f.g.score = c.from;
        showscore(f.g, *f.pf);
        f.g.score = c.to;
        showscore(f.g, *f.pf);
        // Comparing whole screens with a single fresh drawing shows up pixels left over from the
        // earlier text, such as the second digit when 10 turns to 9.
        EXPECT_EQ(f.pf->scr.pixels(), scorealone(c.shown)->pixels()) << c.from << " to " << c.to;
    }
}

TEST(ShowScore, ScoreAboveTheCeilingIsShownAsTheCeilingNextFrame) {
    fixture f;
    f.g.score = 1200000390; // hits in the last frame took it past the ceiling
    capscore(f.g);
    showscore(f.g, *f.pf);
    EXPECT_EQ(f.g.score, 1200000000u);
    EXPECT_STREQ(f.g.mystring, "1200000000");
    EXPECT_EQ(f.pf->scr.pixels(), scorealone("1200000000")->pixels());
}

TEST(ShowScore, RedrawRestoresDigitsCutByACellEraseInRowFourteen) {
    fixture f;
    f.g.score = 888;
    showscore(f.g, *f.pf);
    erasecell(f.g, *f.pf, 400, 340); // a laser hit just above the paddle row: rows 336 to 359
    // The digits start at row 358, so the erase takes their top two rows, 358 and 359, and leaves
    // 360 to 382.
    EXPECT_TRUE(boxof(f.pf->scr, 9, 360, 358, 480, 359).empty());
    EXPECT_FALSE(boxof(f.pf->scr, 9, 350, 360, 420, 382).empty());
    // The score is still 888, yet the text must be drawn again: skipping an unchanged score would
    // leave the cut in place.
    showscore(f.g, *f.pf);
    EXPECT_EQ(f.pf->scr.pixels(), scorealone("888")->pixels());
}

TEST(ShowScore, LeavesTheColourAndStyleItDrewWith) {
    fixture f;
    showscore(f.g, *f.pf);
    EXPECT_EQ(test::penof(f.pf->scr), scorepen);
}

TEST(ShowScore, NeverTouchesThePaddleRowOrAbove) {
    fixture f;
    f.pf->scr.setcolor(15);
    f.pf->scr.line(0, 350, 639, 350);
    // One fixture serves the four scores, so from the second on each call also has an earlier text
    // to erase, and the line at row 350 must survive that too.
    for (uint32_t s : {0u, 4294967295u, 1200000000u, 18u}) {
        f.g.score = s;
        showscore(f.g, *f.pf);
        EXPECT_TRUE(boxof(f.pf->scr, 9, 0, 0, 639, 353).empty());
        EXPECT_EQ(boxof(f.pf->scr, 15, 0, 350, 639, 350).x1, 639);
        EXPECT_EQ(boxof(f.pf->scr, 15, 0, 350, 639, 350).x0, 0);
    }
}

} // namespace
} // namespace pw
