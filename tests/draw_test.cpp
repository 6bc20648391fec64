// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen.h"
#include "support/screenbox.h"

namespace pw {
namespace {

using test::countcolour;

// The expected count is the longer of the two spans plus one, since a line takes one pixel for
// each step along its longer axis: (0,0) to (7,3) gives 7 + 1 = 8, and (3,3) to itself gives 1.
// The sloping and the level segment are also drawn backwards.
TEST(Line, DrawsBothEndPointsInEveryDirection) {
    struct seg {
        int x1, y1, x2, y2, pixels;
    };
    for (const seg& l : {seg{10, 10, 20, 10, 11}, seg{20, 10, 10, 10, 11}, seg{5, 5, 5, 9, 5},
                         seg{0, 0, 7, 3, 8}, seg{7, 3, 0, 0, 8}, seg{3, 3, 3, 3, 1}}) {
        auto s = std::make_unique<screen>();
        s->setcolor(4);
        s->line(l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(s->getpixel(l.x1, l.y1), 4);
        EXPECT_EQ(s->getpixel(l.x2, l.y2), 4);
        // With both ends already checked, the exact count rules out gaps, doubled steps and an
        // overrun past an end.
        EXPECT_EQ(countcolour(*s, 4), l.pixels)
            << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    }
}

TEST(Line, IsClippedToTheScreenPixelByPixel) {
    auto s = std::make_unique<screen>();
    s->setcolor(8);
    // Columns 600 to 639 are on the screen, so 40 of the 121 points remain.
    s->line(600, 5, 720, 5); // a brick row of the sixth column
    EXPECT_EQ(countcolour(*s, 8), 40);
    EXPECT_EQ(s->getpixel(639, 5), 8);
    // Without this the 40 pixels above would be added to the next count. The pen stays at 8,
    // because the next line is counted in that colour with no new setcolor.
    s->clearviewport();
    // Rows 10 down to 0 are drawn, which makes 11 pixels; rows -1 and -2 are dropped.
    s->line(126, 10, 126, -2); // a laser image reaching above the screen
    EXPECT_EQ(countcolour(*s, 8), 11);
    s->clearviewport();
    // The rows run across the whole height of the screen but x never gets past -1, so a check of y
    // alone would let these points through.
    s->line(-50, -50, -1, 700); // entirely off the screen
    EXPECT_EQ(countcolour(*s, 8), 0);
}

TEST(Circle, RadiusTwelveReachesTwelveAcrossAndDown) {
    auto s = std::make_unique<screen>();
    s->setcolor(5);
    s->circle(100, 100, 12);
    for (auto [x, y] : {std::pair{112, 100}, {88, 100}, {100, 112}, {100, 88}})
        EXPECT_EQ(s->getpixel(x, y), 5) << x << "," << y;
    // The bounds start outside the screen's range, so the first lit pixel replaces all four. If
    // nothing was drawn they keep these values and the checks below fail.
    int minx = 999, maxx = -1, miny = 999, maxy = -1;
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x)
            if (s->getpixel(x, y)) {
                minx = std::min(minx, x), maxx = std::max(maxx, x);
                miny = std::min(miny, y), maxy = std::max(maxy, y);
            }
    EXPECT_EQ(minx, 88);
    EXPECT_EQ(maxx, 112);
    EXPECT_EQ(miny, 88);
    EXPECT_EQ(maxy, 112);
    // Only the outline may be drawn; the centre keeps the empty colour.
    EXPECT_EQ(s->getpixel(100, 100), 0);
}

TEST(Circle, DrawnAgainInBlackLeavesNothing) {
    auto s = std::make_unique<screen>();
    s->setcolor(11);
    // The box of this circle runs from column -14 and row -4, so it is cut on two sides. The other
    // circle ends at column 635 and row 345 and is whole.
    s->circle(-2, 8, 12); // top-left corner: clipped
    s->circle(623, 333, 12);
    // Without this check a circle that drew nothing would pass the final count of 0.
    EXPECT_GT(countcolour(*s, 11), 0);
    s->setcolor(0);
    s->circle(-2, 8, 12);
    s->circle(623, 333, 12);
    EXPECT_EQ(countcolour(*s, 11), 0);
}

// Where a circle crosses an edge, the clipped walk must draw exactly the pixels of the whole
// circle that fall on the screen: no point lost at the edge, none wrapped onto the next row.
// The whole circle is the one drawn around the middle of the screen, moved to the cut centre.
TEST(Circle, CutByAnEdgeDrawsExactlyTheOnScreenPartOfTheWholeCircle) {
    struct cutcase {
        const char* where;
        int cx, cy, r;
        bool shows; // false: the circle lies wholly off the screen
    };
    // The "one" and "just off" rows sit on either side of the limit. With radius 12, centre -12
    // puts the rightmost point in column 0 and centre -13 puts it in column -1; on the right, 651
    // - 12 = 639 still shows and 652 - 12 = 640 does not.
    const cutcase cases[] = {
        {"left", 5, 240, 12, true},
        {"left, the ball's overshoot", -2, 200, 12, true},
        {"left, one column", -12, 240, 12, true},
        {"left, just off", -13, 240, 12, false},
        {"right, the ball's bound", 628, 200, 12, true},
        {"right", 639, 100, 12, true},
        {"right, one column", 651, 100, 12, true},
        {"right, just off", 652, 100, 12, false},
        {"top, the ball's overshoot", 320, -4, 12, true},
        {"top, one row", 320, -12, 12, true},
        {"bottom", 320, 475, 12, true},
        {"bottom, one row", 320, 491, 12, true},
        {"top left", -2, 8, 12, true},
        {"top left, at the corner", 0, 0, 12, true},
        {"top right", 639, 0, 12, true},
        {"bottom left", 0, 479, 12, true},
        {"bottom right", 639, 479, 12, true},
        {"bottom right, off", 652, 492, 12, false},
        {"the mark's radius, left", 3, 402, 8, true},
        {"radius 1 on the corner", 0, 0, 1, true},
        {"radius 0 on the edge", 639, 240, 0, true},
        {"radius 0 just off", 640, 240, 0, false},
        {"large, left", 100, 240, 200, true},
        {"large, top", 320, 200, 239, true},
        {"large, a corner", 0, 0, 200, true},
    };
    for (const cutcase& c : cases) {
        // Around row 240 a radius of 239 spans rows 1 to 479. At 240 the model circle would itself
        // lose row 480, and the expected picture would be wrong.
        ASSERT_LE(c.r, 239) << c.where << ": the whole circle must fit around the middle";
        auto whole = std::make_unique<screen>();
        whole->setcolor(1);
        whole->circle(320, 240, c.r);
        auto expected = std::make_unique<screen>();
        // The background is neither 0 nor the pen's colour, so a stray write of either shows up in
        // the comparison.
        expected->pixels().fill(7);
        // Moves each model pixel by the distance between the centres. For centre (5,240), the
        // pixel at (332,240) lands on (17,240), while (308,240) lands on (-7,240) and is dropped
        // by putpixel, which the Pixels test below holds to that.
        for (int y = 0; y < screenheight; ++y)
            for (int x = 0; x < screenwidth; ++x)
                if (whole->getpixel(x, y) == 1)
                    expected->putpixel(c.cx + x - 320, c.cy + y - 240, 4);
        const int shown = countcolour(*expected, 4);
        // Checks the table's own flag against the model, so a mistyped case can't pass as an empty
        // comparison.
        EXPECT_EQ(shown > 0, c.shows) << c.where;
        // A circle of radius 0 can't be partly cut, so it is left out of the check that something
        // is missing.
        if (c.shows && c.r > 0) {
            EXPECT_LT(shown, countcolour(*whole, 1)) << c.where << ": not cut";
        }

        auto drawn = std::make_unique<screen>();
        drawn->pixels().fill(7);
        drawn->setcolor(4);
        drawn->circle(c.cx, c.cy, c.r);
        // Compares the whole screen rather than the circle's surroundings, since a wrapped point
        // would turn up at the far edge.
        for (int y = 0; y < screenheight; ++y)
            for (int x = 0; x < screenwidth; ++x)
                if (drawn->getpixel(x, y) != expected->getpixel(x, y)) {
                    ADD_FAILURE() << c.where << " (" << c.cx << "," << c.cy << " r " << c.r
                                  << "): pixel " << x << "," << y << " is " << drawn->getpixel(x, y)
                                  << ", the whole circle gives " << expected->getpixel(x, y);
                    // The break leaves just the inner loop; this ends the outer one too, so a case
                    // reports its first wrong pixel and no more.
                    y = screenheight;
                    break;
                }
    }
}

TEST(Pixels, OffTheScreenReadsEmptyAndWritesNothing) {
    auto s = std::make_unique<screen>();
    // A filled screen makes a stray read visible: it would return 7 where 0 is expected.
    s->pixels().fill(7);
    // With plain row-times-width addressing several of these would hit real pixels: (640,0) is the
    // first pixel of row 1, and (-13,8) is column 627 of row 7.
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-13, 8}, {635, -3}}) {
        EXPECT_EQ(s->getpixel(x, y), 0) << x << "," << y;
        s->putpixel(x, y, 3);
    }
    EXPECT_EQ(countcolour(*s, 3), 0);
    // The last pixel of the screen must still count as inside, so the bounds can't be one too
    // tight.
    EXPECT_EQ(s->getpixel(639, 479), 7);
}

} // namespace
} // namespace pw
