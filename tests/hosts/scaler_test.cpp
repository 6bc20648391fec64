// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosts/common/changefinder.h"
#include "hosts/common/placement.h"
#include "hosts/common/scaler.h"

namespace pw {
namespace {

// Checks the path a picture takes from the game's 640x480 screen of colour indices to a window: a
// placement is worked out from the window size, changed tiles are found by comparing two screens,
// and a scaler draws a rectangle of the screen into a pixel buffer. Each drawing test fills a
// screen, prepares a scaler with a placement, sixteen colours and a pixel format, and only then
// draws into a canvas whose pixels it reads back. Expected values come from plain arithmetic or
// from a second drawing of the same screen. The helpers return fresh objects, so the tests share
// no state.
TEST(Placement, LargestWholeScaleCentred) {
    struct row {
        int w, h, scale, ox, oy;
    };
    for (const row& r :
         {row{640, 480, 1, 0, 0}, row{1280, 960, 2, 0, 0}, row{1279, 960, 1, 319, 240},
          row{1920, 1080, 2, 320, 60}, row{3840, 2160, 4, 640, 120}, row{600, 400, 1, -20, -40}}) {
        const placement p = fitinteger(r.w, r.h);
        EXPECT_EQ(p.scale, r.scale) << r.w << "x" << r.h;
        EXPECT_EQ(p.ox, r.ox) << r.w << "x" << r.h;
        EXPECT_EQ(p.oy, r.oy) << r.w << "x" << r.h;
    }
    EXPECT_EQ(largestscale(1920, 1050), 2);
    // A window smaller than the screen still gets scale 1, not 0; the picture is then cut, which
    // is why 600x400 above has negative offsets: (600 - 640) / 2 = -20.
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
    // The rectangle covers the whole tile, not the one pixel: tiles are 32 by 8, so 639 falls in
    // the tile from 608 and 479 in the one from 472.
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
    // At most 5% of the screen, 15360 pixels or 60 tiles, may be reported for these thin shapes; a
    // finder that returned one large bounding box would fail here.
    EXPECT_LT(area, 640 * 480 / 20);
    // Copying just the reported rectangles must make the screens equal, which proves that no
    // change was missed. The corner pixel from above is still different in b and so is found
    // again.
    apply(rs, n, *a, *b);
    EXPECT_EQ(a->pixels(), b->pixels());
}

// Every second tile in a row differs, so no two changed tiles touch sideways and none can be
// joined in a row. That gives 640 / 64 = 10 rectangles in each of 480 / 8 = 60 tile rows, and the
// list must have room for all 600.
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

// A window's pixel buffer with no padding between rows. It starts out filled with 0xEE bytes, so a
// pixel the scaler never wrote can be told from a drawn one. The target points into px and is
// valid only while the canvas lives and px is not resized.
struct canvas {
    int w, h, bpp;
    std::vector<uint8_t> px;
    canvas(int w, int h, int bpp) : w(w), h(h), bpp(bpp), px(std::size_t(w * h * bpp), 0xEE) {}
    pixeltarget target() { return {px.data(), w * bpp, w, h}; }
    uint32_t at(int x, int y) const {
        // Zeroed first because fewer than four bytes may be copied; the bytes left over must not
        // disturb the comparison. The copied bytes are the low ones on a little-endian machine.
        uint32_t v = 0;
        std::memcpy(&v, px.data() + (y * w + x) * bpp, std::size_t(bpp));
        return v;
    }
};

std::array<uint32_t, 16> testcolours() {
    std::array<uint32_t, 16> c{};
    // Red rises with the index while green falls: entry 9 is 0x090607. A swapped channel or a
    // wrong index therefore changes the value.
    for (uint32_t i = 0; i < 16; ++i) c[i] = 0x010000 * i + 0x0100 * (15 - i) + 7;
    return c;
}

// A scaler with colours 0xRRGGBB packed as they are, bpp bytes a pixel (the low ones).
scaler scalerat(const placement& p, const std::array<uint32_t, 16>& rgb, int bpp = 4) {
    scaler sc;
    pixelformat f;
    f.bytesperpixel = bpp;
    sc.prepare(p, rgb, f);
    return sc;
}

TEST(WholeScale, EachPixelBecomesASquareAtEveryDepth) {
    auto s = std::make_unique<screen>();
    s->putpixel(0, 0, 9);
    s->putpixel(1, 0, 4);
    s->putpixel(639, 479, 15);
    const auto colours = testcolours();
    for (int bpp : {1, 2, 3, 4}) {
        // Four bytes need their own case, since shifting a 32-bit value by 32 is undefined. Three
        // bytes give 0xFFFFFF.
        const uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
        for (int k : {1, 2, 3}) {
            canvas c(640 * k, 480 * k, bpp);
            scalerat(fitinteger(c.w, c.h), colours, bpp)
                .draw(s->pixels(), rect{0, 0, 640, 480}, c.target());
            // Samples rows 0, 1, 15, 29 and so on, 14 apart. A row divisible by 97 is followed by
            // the very next one; after row 0 that happens only at 1261, reached at scale 3 alone.
            for (int y = 0; y < c.h; y += 1 + (y % 97 == 0 ? 0 : 13))
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(c.at(x, y),
                              colours[static_cast<std::size_t>(s->getpixel(x / k, y / k))] & mask)
                        << "bpp " << bpp << " scale " << k << " at " << x << "," << y;
            // The sampled rows miss the bottom row at all three scales, so its last pixel is
            // checked here.
            EXPECT_EQ(c.at(c.w - 1, c.h - 1), colours[15] & mask);
            // Column k is the first of the second square and row k - 1 the last of the top one, so
            // this pixel catches a square that is one off in either direction.
            EXPECT_EQ(c.at(k, k - 1), colours[4] & mask);
        }
    }
}

TEST(WholeScale, WritesOnlyItsRectangleAndClipsToTheWindow) {
    auto s = std::make_unique<screen>();
    s->pixels().fill(2);
    const auto colours = testcolours();
    canvas c(1300, 1000, 4); // scale 2, borders of 10 and 20
    const placement p = fitinteger(c.w, c.h);
    scalerat(p, colours).draw(s->pixels(), rect{32, 8, 32, 8}, c.target());
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // The rectangle at 32,8 of size 32x8 doubles to 64,16 of size 64x16 and then moves by
            // the border, giving 74,36 in the window. Everything else must keep its 0xEE fill.
            const bool inside = x >= 10 + 64 && x < 10 + 128 && y >= 20 + 16 && y < 20 + 32;
            ASSERT_EQ(c.at(x, y), inside ? colours[2] : 0xEEEEEEEEu) << x << "," << y;
        }
    const rect w = windowrect(rect{32, 8, 32, 8}, p, c.w, c.h);
    EXPECT_EQ(w.x, 74);
    EXPECT_EQ(w.y, 36);
    EXPECT_EQ(w.w, 64);
    EXPECT_EQ(w.h, 16);

    canvas small(600, 400, 4); // smaller than the screen: cut on all sides
    const placement q = fitinteger(small.w, small.h);
    scalerat(q, colours).draw(s->pixels(), rect{0, 0, 640, 480}, small.target());
    for (uint32_t v : {small.at(0, 0), small.at(599, 399), small.at(300, 200)})
        EXPECT_EQ(v, colours[2]);
    // With offsets -20 and -40 this rectangle spans -20 to -4 across and -40 to -24 down, wholly
    // outside the window, so clipping leaves nothing.
    EXPECT_TRUE(windowrect(rect{0, 0, 16, 16}, q, small.w, small.h).empty());
}

TEST(Placement, SharpIsTheLargestFourThreePicture) {
    struct row {
        int w, h, pw, ph, ox, oy, scale;
    };
    // The size is the largest 4k by 3k that fits: for 1000x700, k = 700 / 3 = 233 gives 932x699,
    // and (1000 - 932) / 2 = 34 is the left border. Halves round down, as in (1000 - 525) / 2 =
    // 237. The scale is the whole one that fits the same window.
    for (const row& r : {row{1366, 768, 1024, 768, 171, 0, 1}, row{1600, 900, 1200, 900, 200, 0, 1},
                         row{1920, 1080, 1440, 1080, 240, 0, 2}, row{1280, 960, 1280, 960, 0, 0, 2},
                         row{1000, 700, 932, 699, 34, 0, 1}, row{700, 1000, 700, 525, 0, 237, 1},
                         row{640, 480, 640, 480, 0, 0, 1}}) {
        const placement p = fitsharp(r.w, r.h);
        EXPECT_EQ(p.w, r.pw) << r.w << "x" << r.h;
        EXPECT_EQ(p.h, r.ph) << r.w << "x" << r.h;
        EXPECT_EQ(p.ox, r.ox) << r.w << "x" << r.h;
        EXPECT_EQ(p.oy, r.oy) << r.w << "x" << r.h;
        EXPECT_EQ(p.scale, r.scale) << r.w << "x" << r.h;
        EXPECT_EQ(p.whole(), r.pw % 640 == 0 && r.pw / 640 == r.ph / 480) << r.w << "x" << r.h;
    }
    // Smaller than the screen: as the whole scale places it, cut.
    const placement cut = fitsharp(600, 400);
    EXPECT_TRUE(cut.whole());
    EXPECT_EQ(cut.ox, -20);

    // The frame a window manager puts around the window counts: 960 rows fit 980, not with a
    // title bar of 20 and a border of 5.
    EXPECT_EQ(largestscale(1400, 980, 2, 25), 1);
    EXPECT_EQ(largestscale(1400, 1100, 2, 25), 2);
    EXPECT_EQ(largestscale(1920, 1080, 0, 0), 2);
}

// Every column and row a different colour from its neighbours, so that every edge shows.
std::unique_ptr<screen> stripes() {
    auto s = std::make_unique<screen>();
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x)
            s->putpixel(x, y, static_cast<uint8_t>(1 + (x * 7 + (y % 5) * 3 + x / 3) % 15));
    for (int x = 1; x < screenwidth; ++x) // the rule above may repeat a colour: break it
        if (s->getpixel(x, 0) == s->getpixel(x - 1, 0)) s->putpixel(x, 0, 0);
    return s;
}

std::array<uint32_t, 16> rgbpalette() {
    std::array<uint32_t, 16> c{};
    // Multiplying by 17 spreads 0 to 15 over 0 to 255. Any two entries differ in all three
    // channels, so a wrong mix shows in each of them.
    for (uint32_t i = 0; i < 16; ++i) c[i] = (i * 17u) << 16 | ((15 - i) * 17u) << 8 | (i * 5u);
    return c;
}

scaler sharpat(const placement& p) {
    return scalerat(p, rgbpalette());
}

TEST(SharpScaler, AtWholeSizesIsExactlyTheSquarePixels) {
    const auto s = stripes();
    const auto rgb = rgbpalette();
    for (int k : {1, 2, 3}) {
        canvas whole(640 * k, 480 * k, 4), sharp(640 * k, 480 * k, 4);
        scalerat(fitinteger(whole.w, whole.h), rgb)
            .draw(s->pixels(), rect{0, 0, 640, 480}, whole.target());
        sharpat(fitsharp(sharp.w, sharp.h)).draw(s->pixels(), rect{0, 0, 640, 480}, sharp.target());
        // Whole buffers are compared, byte for byte: at a whole multiple no window pixel straddles
        // an edge, so mixing must change nothing.
        EXPECT_TRUE(whole.px == sharp.px) << "scale " << k;
    }
}

TEST(SharpScaler, EveryEdgeIsAtMostOneWindowPixelSoft) {
    const auto s = stripes();
    const auto rgb = rgbpalette();
    for (const auto& [w, h] : {std::pair{1024, 768}, {1200, 900}, {932, 699}, {1440, 1080}}) {
        canvas c(w, h, 4);
        const placement p = fitsharp(w, h);
        sharpat(p).draw(s->pixels(), rect{0, 0, 640, 480}, c.target());
        // A window row that lies inside one screen row, and each window pixel of it.
        for (int y = 0; y < p.h; y += 37) {
            // At 768 rows, window row 148 covers screen rows 92.5 to 93.125 and is skipped, as its
            // colours are also mixed vertically. Multiplying out instead of dividing keeps the
            // test exact.
            if ((y + 1) * 480 > (y * 480 / p.h + 1) * p.h) continue; // across two rows
            const int sy = y * 480 / p.h;
            std::vector<int> soft(640, 0);
            for (int x = 0; x < p.w; ++x) {
                const int sx = x * 640 / p.w;
                const uint32_t v = c.at(p.ox + x, p.oy + y) & 0xffffff;
                const uint32_t here = rgb[static_cast<std::size_t>(s->getpixel(sx, sy))];
                // At width 1024, pixel 0 covers 0 to 0.625 and must be pure, while pixel 1 covers
                // 0.625 to 1.25 and may be mixed. The last window pixel ends exactly at 640 and
                // takes this branch, so sx + 1 below stays on the screen.
                if ((x + 1) * 640 <= (sx + 1) * p.w) { // wholly inside one screen pixel
                    ASSERT_EQ(v, here) << w << "x" << h << " at " << x << "," << y;
                    continue;
                }
                // Counted under the screen pixel to the left of the edge, so each entry is the
                // number of soft pixels at one edge.
                ++soft[static_cast<std::size_t>(sx)];
                const uint32_t next = rgb[static_cast<std::size_t>(s->getpixel(sx + 1, sy))];
                for (int sh : {0, 8, 16}) { // a mix: each channel between the two colours
                    const uint32_t a = here >> sh & 255, b = next >> sh & 255, m = v >> sh & 255;
                    ASSERT_TRUE(m >= std::min(a, b) && m <= std::max(a, b))
                        << w << "x" << h << " at " << x << "," << y;
                }
            }
            for (int n : soft) ASSERT_LE(n, 1) << w << "x" << h;
        }
    }
}

// Presenting only the changed tiles gives the same picture as drawing the whole screen again,
// the window pixels shared with unchanged neighbours included.
TEST(SharpScaler, ChangedRectanglesRedrawEverythingTheyTouch) {
    for (const auto& [w, h] : {std::pair{1024, 768}, {1200, 900}, {932, 699}, {1280, 960}}) {
        auto before = stripes();
        auto after = stripes();
        after->setcolor(14);
        after->circle(300, 200, 12);
        after->line(31, 0, 31, 479); // on a tile's edge
        after->putpixel(639, 479, 2);
        // The first pixel of its tile, with an unchanged tile above. At 1024x768 window row 12
        // covers screen rows 7.5 to 8.125, so it has to be redrawn although it begins in that
        // upper tile.
        after->putpixel(32, 8, 9);
        const placement p = fitsharp(w, h);
        const scaler sc = sharpat(p);
        canvas part(w, h, 4), full(w, h, 4);
        sc.draw(before->pixels(), rect{0, 0, 640, 480}, part.target());
        changefinder::rects rs{};
        const std::size_t n = changefinder::find(after->pixels(), before->pixels(), rs);
        ASSERT_GT(n, 0u);
        // The whole new screen is passed with each rectangle, since a window pixel on the
        // rectangle's edge also needs the colour beyond it: at width 1024, pixel 51 covers columns
        // 31.875 to 32.5.
        for (std::size_t i = 0; i < n; ++i) sc.draw(after->pixels(), rs[i], part.target());
        sc.draw(after->pixels(), rect{0, 0, 640, 480}, full.target());
        EXPECT_TRUE(part.px == full.px) << w << "x" << h;
    }
}

TEST(SharpScaler, PacksMixedColoursInTheTargetsFormat) {
    auto s = std::make_unique<screen>();
    s->putpixel(0, 0, 15);
    std::array<uint32_t, 16> rgb{};
    rgb[15] = 0xffffff;
    scaler sc; // 16 bits a pixel, 5-6-5
    const placement p = fitsharp(1024, 768);
    // Shifts 11, 5 and 0 place red, green and blue; 3, 2 and 3 are the low bits each channel
    // loses. Mixing has to happen at eight bits a channel before this packing, or the values below
    // would not come out.
    sc.prepare(p, rgb, pixelformat{11, 5, 0, 3, 2, 3, 0, 2});
    canvas c(1024, 768, 2);
    sc.draw(s->pixels(), rect{0, 0, 640, 480}, c.target());
    EXPECT_EQ(c.at(p.ox, 0), 0xffffu);
    // The window pixel across the first two screen pixels covers 0.625 to 1.25 of them: 0.6
    // white (153 of 255), 0.4 black.
    const uint32_t mixed = c.at(p.ox + 1, 0);
    EXPECT_EQ(mixed >> 11, 153u >> 3);
    EXPECT_EQ(mixed >> 5 & 63, 153u >> 2);
    EXPECT_EQ(mixed & 31, 153u >> 3);
    // The third window pixel covers 1.25 to 1.875, wholly inside the second screen pixel, so no
    // white may reach it.
    EXPECT_EQ(c.at(p.ox + 2, 0), 0u);
}

} // namespace
} // namespace pw
