// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosts/common/scaler.h"

namespace pw {
namespace {

TEST(Placement, LargestWholeScaleCentred) {
    struct row {
        int w, h, scale, ox, oy;
    };
    for (const row& r :
         {row{640, 480, 1, 0, 0}, row{1280, 960, 2, 0, 0}, row{1279, 960, 1, 319, 240},
          row{1920, 1080, 2, 320, 60}, row{3840, 2160, 4, 640, 120}, row{600, 400, 1, -20, -40}}) {
        const placement p = fitscreen(r.w, r.h);
        EXPECT_EQ(p.scale, r.scale) << r.w << "x" << r.h;
        EXPECT_EQ(p.ox, r.ox) << r.w << "x" << r.h;
        EXPECT_EQ(p.oy, r.oy) << r.w << "x" << r.h;
    }
    EXPECT_EQ(largestscale(1920, 1050), 2);
    EXPECT_EQ(largestscale(100, 100), 1);
}

// Copies the found rectangles from one image into the other.
void apply(const changefinder::rects& rs, std::size_t n, const screen& from, screen& to) {
    for (std::size_t i = 0; i < n; ++i)
        for (int y = rs[i].y; y < rs[i].y + rs[i].h; ++y)
            for (int x = rs[i].x; x < rs[i].x + rs[i].w; ++x)
                to.putpixel(x, y, from.getpixel(x, y));
}

TEST(ChangeFinder, FindsEveryChangeAndNothingElse) {
    auto a = std::make_unique<screen>();
    auto b = std::make_unique<screen>();
    changefinder::rects rs{};
    EXPECT_EQ(changefinder::find(a->pixels(), b->pixels(), rs), 0u);

    a->putpixel(639, 479, 3); // the last pixel of the screen
    ASSERT_EQ(changefinder::find(a->pixels(), b->pixels(), rs), 1u);
    EXPECT_EQ(rs[0].x, 608);
    EXPECT_EQ(rs[0].y, 472);
    EXPECT_EQ(rs[0].w, 32);
    EXPECT_EQ(rs[0].h, 8);

    // A ball, a paddle row and a laser: what a frame changes.
    a->setcolor(5);
    a->circle(300, 200, 12);
    a->setcolor(15);
    a->line(6, 350, 126, 350);
    a->setcolor(8);
    a->line(126, 0, 126, 12);
    const std::size_t n = changefinder::find(a->pixels(), b->pixels(), rs);
    int area = 0;
    for (std::size_t i = 0; i < n; ++i) area += rs[i].w * rs[i].h;
    EXPECT_LT(area, 640 * 480 / 20);
    apply(rs, n, *a, *b);
    EXPECT_EQ(a->pixels(), b->pixels());
}

TEST(ChangeFinder, AlternatingTilesFitTheList) {
    auto a = std::make_unique<screen>();
    auto b = std::make_unique<screen>();
    for (int y = 0; y < screenheight; y += changefinder::tileh)
        for (int x = 0; x < screenwidth; x += 2 * changefinder::tilew) a->putpixel(x, y, 1);
    changefinder::rects rs{};
    const std::size_t n = changefinder::find(a->pixels(), b->pixels(), rs);
    EXPECT_EQ(n, 10u * 60u);
    apply(rs, n, *a, *b);
    EXPECT_EQ(a->pixels(), b->pixels());
}

struct canvas {
    int w, h, bpp;
    std::vector<uint8_t> px;
    canvas(int w, int h, int bpp) : w(w), h(h), bpp(bpp), px(std::size_t(w * h * bpp), 0xEE) {}
    pixeltarget target() { return {px.data(), w * bpp, w, h, bpp}; }
    uint32_t at(int x, int y) const {
        uint32_t v = 0;
        std::memcpy(&v, px.data() + (y * w + x) * bpp, std::size_t(bpp));
        return v;
    }
};

std::array<uint32_t, 16> testcolours() {
    std::array<uint32_t, 16> c{};
    for (uint32_t i = 0; i < 16; ++i) c[i] = 0x010000 * i + 0x0100 * (15 - i) + 7;
    return c;
}

TEST(DrawScaled, EachPixelBecomesASquareAtEveryDepth) {
    auto s = std::make_unique<screen>();
    s->putpixel(0, 0, 9);
    s->putpixel(1, 0, 4);
    s->putpixel(639, 479, 15);
    const auto colours = testcolours();
    for (int bpp : {1, 2, 3, 4}) {
        const uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
        for (int k : {1, 2, 3}) {
            canvas c(640 * k, 480 * k, bpp);
            const placement p = fitscreen(c.w, c.h);
            drawscaled(s->pixels(), rect{0, 0, 640, 480}, colours, c.target(), p);
            for (int y = 0; y < c.h; y += 1 + (y % 97 == 0 ? 0 : 13))
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(c.at(x, y), colours[static_cast<std::size_t>(s->getpixel(x / k, y / k))] & mask)
                        << "bpp " << bpp << " scale " << k << " at " << x << "," << y;
            EXPECT_EQ(c.at(c.w - 1, c.h - 1), colours[15] & mask);
            EXPECT_EQ(c.at(k, k - 1), colours[4] & mask);
        }
    }
}

TEST(DrawScaled, WritesOnlyItsRectangleAndClipsToTheWindow) {
    auto s = std::make_unique<screen>();
    s->pixels().fill(2);
    const auto colours = testcolours();
    canvas c(1300, 1000, 4); // scale 2, borders of 10 and 20
    const placement p = fitscreen(c.w, c.h);
    drawscaled(s->pixels(), rect{32, 8, 32, 8}, colours, c.target(), p);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const bool inside = x >= 10 + 64 && x < 10 + 128 && y >= 20 + 16 && y < 20 + 32;
            ASSERT_EQ(c.at(x, y), inside ? colours[2] : 0xEEEEEEEEu) << x << "," << y;
        }
    const rect w = windowrect(rect{32, 8, 32, 8}, p, c.w, c.h);
    EXPECT_EQ(w.x, 74);
    EXPECT_EQ(w.y, 36);
    EXPECT_EQ(w.w, 64);
    EXPECT_EQ(w.h, 16);

    canvas small(600, 400, 4); // smaller than the screen: cut on all sides
    const placement q = fitscreen(small.w, small.h);
    drawscaled(s->pixels(), rect{0, 0, 640, 480}, colours, small.target(), q);
    for (uint32_t v : {small.at(0, 0), small.at(599, 399), small.at(300, 200)})
        EXPECT_EQ(v, colours[2]);
    EXPECT_TRUE(windowrect(rect{0, 0, 16, 16}, q, small.w, small.h).empty());
}

} // namespace
} // namespace pw
