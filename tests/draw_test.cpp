// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "helpers.h"
#include "platform/screen.h"

namespace pw {
namespace {

using test::countcolour;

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
        EXPECT_EQ(countcolour(*s, 4), l.pixels)
            << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    }
}

TEST(Line, IsClippedToTheScreenPixelByPixel) {
    auto s = std::make_unique<screen>();
    s->setcolor(8);
    s->line(600, 5, 720, 5); // a brick row of the sixth column
    EXPECT_EQ(countcolour(*s, 8), 40);
    EXPECT_EQ(s->getpixel(639, 5), 8);
    s->clearviewport();
    s->line(126, 10, 126, -2); // a laser image reaching above the screen
    EXPECT_EQ(countcolour(*s, 8), 11);
    s->clearviewport();
    s->line(-50, -50, -1, 700); // entirely off the screen
    EXPECT_EQ(countcolour(*s, 8), 0);
}

TEST(Circle, RadiusTwelveReachesTwelveAcrossAndDown) {
    auto s = std::make_unique<screen>();
    s->setcolor(5);
    s->circle(100, 100, 12);
    for (auto [x, y] : {std::pair{112, 100}, {88, 100}, {100, 112}, {100, 88}})
        EXPECT_EQ(s->getpixel(x, y), 5) << x << "," << y;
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
    EXPECT_EQ(s->getpixel(100, 100), 0);
}

TEST(Circle, DrawnAgainInBlackLeavesNothing) {
    auto s = std::make_unique<screen>();
    s->setcolor(11);
    s->circle(-2, 8, 12); // top-left corner: clipped
    s->circle(623, 333, 12);
    EXPECT_GT(countcolour(*s, 11), 0);
    s->setcolor(0);
    s->circle(-2, 8, 12);
    s->circle(623, 333, 12);
    EXPECT_EQ(countcolour(*s, 11), 0);
}

TEST(Pixels, OffTheScreenReadsEmptyAndWritesNothing) {
    auto s = std::make_unique<screen>();
    s->pixels().fill(7);
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-13, 8}, {635, -3}}) {
        EXPECT_EQ(s->getpixel(x, y), 0) << x << "," << y;
        s->putpixel(x, y, 3);
    }
    EXPECT_EQ(countcolour(*s, 3), 0);
    EXPECT_EQ(s->getpixel(639, 479), 7);
}

} // namespace
} // namespace pw
