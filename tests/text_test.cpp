// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "platform/fonts/bitmapfont.h"
#include "platform/fonts/smallfont.h"
#include "platform/fonts/strokeraster.h"
#include "platform/screen.h"
#include "support/screenbox.h"

namespace pw {
namespace {

using test::boxof;
using test::countcolour;

std::unique_ptr<screen> drawn(int font, int size, int x, int y, const char* text, int colour = 15) {
    auto s = std::make_unique<screen>();
    s->settextstyle(font, 0, size);
    s->setcolor(colour);
    s->outtextxy(x, y, text);
    return s;
}

// The small font at size 10, four pixels to a unit: rows are counted from the text's top,
// where the baseline lies 32 rows down.
TEST(SmallFont, GlyphMetricsAtFourPixelsAUnit) {
    struct metric {
        char ch;
        int rise, descent, maxx, advance; // in design units
    };
    const metric table[] = {
        {'0', 6, 0, 4, 6}, {'1', 6, 0, 2, 5}, {'2', 6, 0, 4, 6}, {'3', 6, 0, 4, 6},
        {'4', 6, 0, 4, 6}, {'5', 6, 0, 4, 6}, {'6', 6, 0, 4, 6}, {'7', 6, 0, 4, 6},
        {'8', 6, 0, 4, 6}, {'9', 6, 0, 4, 6}, {'A', 6, 0, 4, 6}, {'Y', 6, 0, 4, 6},
        {'Q', 6, 0, 5, 7}, {'M', 6, 0, 6, 8}, {'o', 4, 0, 4, 6}, {'u', 4, 0, 4, 6},
        {'n', 4, 0, 4, 6}, {'w', 4, 0, 6, 8}, {'i', 6, 0, 1, 3}, {'l', 6, 0, 1, 3},
        {'t', 5, 0, 4, 6}, {'g', 4, 2, 4, 6}, {'y', 4, 2, 4, 6}, {'!', 7, 0, 0, 2},
        {'(', 7, 2, 2, 4}, {'/', 7, 2, 4, 6}, {';', 3, 2, 1, 3}, {'.', 0, 0, 1, 3},
    };
    for (const metric& m : table) {
        const strokeraster& r = strokerasterof(10, static_cast<unsigned char>(m.ch));
        SCOPED_TRACE(std::string(1, m.ch));
        EXPECT_EQ(r.top, 32 - 4 * m.rise);
        EXPECT_EQ(r.bottom, 32 + 4 * m.descent);
        EXPECT_EQ(r.width, 4 * m.maxx + 1);
        EXPECT_EQ(r.advance, 4 * m.advance);
        EXPECT_GT(r.count, 0);
    }
    const strokeraster& blank = strokerasterof(10, ' ');
    EXPECT_EQ(blank.count, 0);
    EXPECT_EQ(blank.advance, 24);
}

TEST(SmallFont, SizesScaleTheDesignAndTruncate) {
    struct scaled {
        int units, size, pixels;
    };
    for (const scaled& c : {scaled{8, 5, 10}, scaled{7, 5, 9}, scaled{2, 5, 2}, scaled{6, 5, 8},
                            scaled{8, 8, 20}, scaled{7, 8, 17}, scaled{2, 8, 5}, scaled{1, 8, 2},
                            scaled{8, 10, 32}, scaled{7, 12, 28}, scaled{8, 99, 32}}) {
        EXPECT_EQ(strokescale(c.units, c.size), c.pixels) << c.units << " at " << c.size;
    }
    // Every size above 10 is size 10, pixel for pixel.
    for (int c = 0; c < 256; ++c) {
        const strokeraster& a = strokerasterof(10, static_cast<unsigned char>(c));
        const strokeraster& b = strokerasterof(12, static_cast<unsigned char>(c));
        ASSERT_EQ(a.count, b.count);
        for (int i = 0; i < a.count; ++i) EXPECT_EQ(a.offsets[i], b.offsets[i]);
    }
}

// The promise the screen's layout rests on: at every size, no glyph rises more than 7 units
// above the baseline or descends more than 2 below it, and every digit is 6 units tall and at
// most 4 wide, standing on the baseline.
TEST(SmallFont, EveryGlyphStaysInsideTheBandAtEverySize) {
    for (int size = 1; size <= 10; ++size) {
        const int base = strokescale(smallfont::baseline, size);
        for (int c = 0; c < 256; ++c) {
            const strokeraster& r = strokerasterof(size, static_cast<unsigned char>(c));
            if (r.count == 0) continue;
            EXPECT_GE(r.top, base - strokescale(7, size)) << c << " at " << size;
            EXPECT_LE(r.bottom, base + strokescale(2, size)) << c << " at " << size;
            if (c >= '0' && c <= '9') {
                EXPECT_EQ(r.top, base - strokescale(6, size)) << c << " at " << size;
                EXPECT_EQ(r.bottom, base) << c << " at " << size;
                EXPECT_LE(r.width, strokescale(4, size) + 1) << c << " at " << size;
            }
        }
    }
}

TEST(SmallFont, BaselineSitsEightUnitsBelowTheAnchor) {
    // "L" stands on the baseline with its foot.
    struct at {
        int size, anchory, baselinerow;
    };
    for (const at& a : {at{5, 450, 460}, at{8, 370, 390}, at{10, 200, 232}, at{12, 350, 382}}) {
        auto s = drawn(2, a.size, 100, a.anchory, "L");
        EXPECT_EQ(boxof(*s).y1, a.baselinerow) << "size " << a.size;
    }
}

TEST(SmallFont, MessageAndHelpLineCoverTheirPlannedExtents) {
    struct extent {
        int size, x, y;
        const char* text;
        int x0, x1, y0, y1;
    };
    for (const extent& e : {
             extent{12, 225, 200, "You win!", 225, 389, 204, 232},
             extent{5, 12, 450, "Q to quit; J moves left; L moves right.", 12, 297, 452, 462},
             extent{12, 350, 350, "1200000000", 350, 578, 358, 382},
             extent{12, 350, 350, "0", 350, 366, 358, 382},
         }) {
        const auto b = boxof(*drawn(2, e.size, e.x, e.y, e.text));
        EXPECT_EQ(b.x0, e.x0) << e.text;
        EXPECT_EQ(b.x1, e.x1) << e.text;
        EXPECT_EQ(b.y0, e.y0) << e.text;
        EXPECT_EQ(b.y1, e.y1) << e.text;
    }
}

TEST(SmallFont, EachGlyphStartsWhereThePreviousAdvanced) {
    // "1" advances 20 pixels at size 12, every other digit 24.
    auto whole = drawn(2, 12, 350, 350, "190");
    auto parts = std::make_unique<screen>();
    parts->settextstyle(2, 0, 12);
    parts->outtextxy(350, 350, "1");
    parts->outtextxy(370, 350, "9");
    parts->outtextxy(394, 350, "0");
    EXPECT_EQ(whole->pixels(), parts->pixels());
}

// Drawing a text again in black takes away exactly what it painted, for both fonts, at the
// sizes the game uses, also where the text is cut by the screen's edges.
TEST(Text, DrawnAgainInBlackRemovesExactlyItsPixels) {
    struct use {
        int font, size, x, y;
        const char* text;
    };
    for (const use& u :
         {use{2, 12, 350, 350, "4294967295"}, use{2, 8, 12, 370, "Long live!"},
          use{2, 5, 350, 430, "docs/behaviour.md (x)"}, use{0, 1, 12, 400, "Cg;"},
          use{2, 12, 600, 460, "Wg"}, use{2, 5, -7, -9, "[|]"}, use{0, 1, 636, 476, "M"}}) {
        auto s = std::make_unique<screen>();
        s->pixels().fill(7);
        s->settextstyle(u.font, 0, u.size);
        s->setcolor(3);
        s->outtextxy(u.x, u.y, u.text);
        const int painted = countcolour(*s, 3);
        EXPECT_GT(painted, 0) << u.text;
        EXPECT_EQ(countcolour(*s, 3) + countcolour(*s, 7), screenwidth * screenheight);
        s->setcolor(0);
        s->outtextxy(u.x, u.y, u.text);
        EXPECT_EQ(countcolour(*s, 0), painted) << u.text;
        EXPECT_EQ(countcolour(*s, 3), 0) << u.text;
    }
}

TEST(Text, ClippedAtTheEdgesPixelForPixel) {
    // The same glyphs cut by an edge are the on-screen part of the uncut ones.
    struct shift {
        int font, size, x, y;
    };
    for (const shift& c : {shift{2, 12, -9, 100}, shift{2, 12, 620, 100}, shift{2, 5, 100, -6},
                           shift{2, 8, 100, 465}, shift{0, 1, -3, 100}, shift{0, 1, 100, 475}}) {
        auto cut = drawn(c.font, c.size, c.x, c.y, "Wg1");
        auto whole = drawn(c.font, c.size, 200, 200, "Wg1");
        for (int y = 0; y < screenheight; ++y)
            for (int x = 0; x < screenwidth; ++x) {
                const int wx = x - c.x + 200, wy = y - c.y + 200;
                ASSERT_EQ(cut->getpixel(x, y), whole->getpixel(wx, wy))
                    << x << "," << y << " drawn at " << c.x << "," << c.y;
            }
    }
}

TEST(Text, TextOutsideTheScreenDrawsNothing) {
    for (auto [x, y] : {std::pair{-400, 10}, {700, 10}, {10, -60}, {10, 500}}) {
        EXPECT_TRUE(boxof(*drawn(2, 12, x, y, "88")).empty());
        EXPECT_TRUE(boxof(*drawn(0, 1, x, y, "88")).empty());
    }
}

TEST(BitmapFont, CharacterIFillsTheCellAtXPlusEightI) {
    auto whole = drawn(0, 1, 10, 20, "Hi!");
    auto parts = std::make_unique<screen>();
    parts->outtextxy(10, 20, "H"); // the start-up style: font 0, size 1, colour 15
    parts->outtextxy(18, 20, "i");
    parts->outtextxy(26, 20, "!");
    EXPECT_EQ(whole->pixels(), parts->pixels());
}

TEST(BitmapFont, GlyphMetrics) {
    // Letters and digits stand in rows 0 to 6, only descenders and low marks use row 7, and
    // every glyph keeps to columns 1 to 5 of its cell.
    const std::string descenders = "gjpqy,;_";
    for (int c = 33; c < 127; ++c) {
        const auto b = boxof(*drawn(0, 1, 80, 40, std::string(1, char(c)).c_str()));
        SCOPED_TRACE(std::string(1, char(c)));
        ASSERT_FALSE(b.empty());
        EXPECT_GE(b.x0, 81);
        EXPECT_LE(b.x1, 85);
        EXPECT_GE(b.y0, 40);
        EXPECT_EQ(b.y1 == 47, descenders.find(char(c)) != std::string::npos);
        if (std::isupper(c) || std::isdigit(c)) {
            EXPECT_EQ(b.y0, 40);
            EXPECT_EQ(b.y1, 46);
        }
    }
    for (int c : {0x20, 0x01, 0x1f, 0x7f, 0xb3, 0xff}) {
        const bitmapglyph& g = bitmapglyphof(static_cast<unsigned char>(c));
        for (auto row : g) EXPECT_EQ(row, 0) << c;
    }
}

TEST(BitmapFont, OnlyTheGlyphsPixelsArePainted) {
    auto s = std::make_unique<screen>();
    s->pixels().fill(7);
    s->setcolor(15);
    s->outtextxy(12, 400, "  C  ");
    int glyphpixels = 0;
    for (auto row : bitmapglyphof('C')) glyphpixels += std::popcount(row);
    EXPECT_EQ(countcolour(*s, 15), glyphpixels);
    EXPECT_EQ(countcolour(*s, 7), screenwidth * screenheight - glyphpixels);
    EXPECT_EQ(boxof(*s, 15).x0, 12 + 16 + 1);
}

TEST(BitmapFont, LargerSizesPaintSquaresOfPixels) {
    auto one = drawn(0, 1, 0, 0, "A");
    auto two = drawn(0, 2, 0, 0, "AB");
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(two->getpixel(x, y), one->getpixel(x / 2, y / 2));
    EXPECT_EQ(boxof(*two, 15, 16, 0, 40, 20).x0, 16 + 2); // "B" starts 16 pixels on
}

} // namespace
} // namespace pw
