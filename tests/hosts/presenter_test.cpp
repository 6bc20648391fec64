// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosts/common/presenter.h"
#include "platform/palette.h"

namespace pw {
namespace {

// A target of 32-bit pixels that keeps what it was shown, and may have no pixels for a while
// (a window that lost its surface).
struct recorder final : presenttarget {
    int w, h;
    // While false, open() still counts the call but hands back an empty pixeltarget.
    bool available = true;
    std::vector<uint32_t> px;
    std::vector<rect> shown;
    int opens = 0, shows = 0;
    // The filler is a value expected() never starts from, so a border or pixel left undrawn shows
    // up in the comparison.
    recorder(int w, int h) : w(w), h(h), px(std::size_t(w * h), 0xEEEEEEEE) {}
    pixeltarget open() override {
        ++opens;
        if (!available) return {};
        return {reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h};
    }
    void show(std::span<const rect> drawn) override {
        ++shows;
        shown.assign(drawn.begin(), drawn.end());
    }
    uint32_t at(int x, int y) const { return px[std::size_t(y * w + x)]; }
};

// The whole screen drawn afresh by a scaler at the same placement: what the target must show.
std::vector<uint32_t> expected(const screen& s, const placement& p, int w, int h) {
    std::vector<uint32_t> px(std::size_t(w * h), 0);
    scaler sc;
    sc.prepare(p, palette, pixelformat{});
    // The clear comes first because the picture may not cover the whole target; the borders then
    // keep this black.
    sc.clear({reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h});
    sc.draw(s.pixels(), rect{0, 0, 640, 480}, {reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h});
    return px;
}

TEST(Presenter, DrawsTheWholeTargetFirstThenOnlyWhatChanged) {
    // A whole scale with borders (1300x1000 holds 1280x960), a fractional scale of 1.6, and one to
    // one.
    for (const auto& [w, h, how] : {std::tuple{1300, 1000, scaling::integer},
                                    {1024, 768, scaling::sharp},
                                    {640, 480, scaling::sharp}}) {
        presenter pr;
        recorder t(w, h);
        auto s = std::make_unique<screen>();
        EXPECT_FALSE(pr.present(*s, t)) << "not placed yet";
        EXPECT_EQ(t.opens, 0);

        const placement p = fit(how, w, h);
        pr.place(p, pixelformat{});
        s->setcolor(colour::yellow);
        s->circle(320, 240, 50);
        ASSERT_TRUE(pr.present(*s, t));
        EXPECT_EQ(t.px, expected(*s, p, w, h)) << w << "x" << h << ": borders black, all drawn";
        // One rectangle for the whole target, borders included, since the first draw has to cover
        // them too.
        ASSERT_EQ(t.shown.size(), 1u);
        EXPECT_EQ(t.shown[0].w, w);
        EXPECT_EQ(t.shown[0].h, h);
        EXPECT_EQ(pr.shown().pixels(), s->pixels());

        EXPECT_FALSE(pr.present(*s, t)) << "nothing changed";
        EXPECT_EQ(t.opens, 1) << "the target is not even opened";

        s->setcolor(colour::lightred);
        s->line(600, 470, 639, 479);
        ASSERT_TRUE(pr.present(*s, t));
        EXPECT_EQ(t.px, expected(*s, p, w, h)) << w << "x" << h;
        ASSERT_FALSE(t.shown.empty());
        // The line starts at column 600, row 470. At 640x480 a rectangle must reach column 536 and
        // start no higher than row 460, which leaves room for changes sent in coarser pieces but
        // rejects a full redraw.
        for (const rect& r : t.shown) // every shown rectangle lies near the change
            EXPECT_TRUE(r.x + r.w >= p.ox + 600 * p.w / 640 - 64 && r.y >= p.oy + 460 * p.h / 480)
                << r.x << "," << r.y;
        EXPECT_EQ(pr.shown().pixels(), s->pixels());
    }
}

TEST(Presenter, ATargetWithoutPixelsGetsTheChangesOnceItHasThem) {
    presenter pr;
    recorder t(640, 480);
    pr.place(fitinteger(640, 480), pixelformat{});
    auto s = std::make_unique<screen>();
    // This uses up the first full draw, so what follows depends on the one changed pixel alone.
    ASSERT_TRUE(pr.present(*s, t));
    s->putpixel(10, 10, colour::white);
    t.available = false;
    EXPECT_FALSE(pr.present(*s, t));
    EXPECT_EQ(t.shows, 1) << "no show without an open that gave pixels";
    // The next present finds its work by comparing with this image; had the pixel been recorded
    // here, it would never reach the target.
    EXPECT_NE(pr.shown().getpixel(10, 10), colour::white) << "not shown, so not taken as shown";
    t.available = true;
    ASSERT_TRUE(pr.present(*s, t));
    EXPECT_EQ(t.at(10, 10), palette[colour::white]);
}

// A window resized or uncovered while the game is paused: a new placement, and the image
// shown is all there is to draw.
TEST(Presenter, APlacementDrawsTheImageShownAgain) {
    presenter pr;
    recorder small(640, 480);
    pr.place(fitinteger(640, 480), pixelformat{});
    auto s = std::make_unique<screen>();
    s->setcolor(colour::lightcyan);
    s->line(0, 0, 639, 479);
    ASSERT_TRUE(pr.present(*s, small));

    recorder large(1440, 1080);
    const placement p = fitsharp(large.w, large.h);
    pr.place(p, pixelformat{});
    // The source is the presenter's own image, so no pixel can differ from it: only the new
    // placement causes this draw, and the same call below finds nothing to do.
    ASSERT_TRUE(pr.present(pr.shown(), large));
    EXPECT_EQ(large.px, expected(*s, p, large.w, large.h));
    EXPECT_FALSE(pr.present(pr.shown(), large));
}

// The page's canvas takes bytes R, G, B, A in memory order, opaque.
TEST(PixelFormat, PacksChannelsWithTheirOpaqueBits) {
    // Red stays at bit 0, green moves to 8 and blue to 16: 0x12, 0x34 and 0x56 become 0x563412,
    // and the opaque bits fill the top byte.
    const pixelformat rgba{0, 8, 16, 0, 0, 0, 0xff000000u, 4};
    EXPECT_EQ(rgba.pack(0x123456), 0xff563412u);
    EXPECT_EQ(rgba.pack(0), 0xff000000u);
    // The second three numbers are the low bits each channel drops before its shift: 0xAA gives 21
    // << 11, 0x55 gives 21 << 5, together 0xAAA0.
    const pixelformat rgb565{11, 5, 0, 3, 2, 3, 0, 2};
    EXPECT_EQ(rgb565.pack(0xffffff), 0xffffu);
    EXPECT_EQ(rgb565.pack(0xAA5500), (0xAAu >> 3) << 11 | (0x55u >> 2) << 5);
}

TEST(Scaler, ClearsEveryDepthToOpaqueBlackAndDrawsNothingBeforeItIsPlaced) {
    auto s = std::make_unique<screen>();
    s->pixels().fill(colour::white);
    for (int bpp : {1, 2, 3, 4}) {
        std::vector<uint8_t> px(std::size_t(7 * 5 * bpp), 0xAB);
        const pixeltarget t{px.data(), 7 * bpp, 7, 5};
        scaler sc;
        // Not prepared yet, so the filler must survive even though the source is all white.
        sc.draw(s->pixels(), rect{0, 0, 640, 480}, t);
        EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 0xAB)) << "bpp " << bpp;
        pixelformat f;
        f.bytesperpixel = bpp;
        // Nonzero and small enough for the pixel size, so a clear that merely zeroed the bytes
        // would fail.
        f.opaque = bpp == 1 ? 0x80 : 0x8000u;
        sc.prepare(fitinteger(7, 5), palette, f);
        sc.clear(t);
        for (int i = 0; i < 7 * 5; ++i) {
            uint32_t v = 0;
            // Copies just this pixel's bytes into a zeroed value, which also works for three-byte
            // pixels that are not aligned; the comparison relies on the low byte coming first in
            // memory.
            std::memcpy(&v, px.data() + i * bpp, std::size_t(bpp));
            ASSERT_EQ(v, f.opaque) << "bpp " << bpp << " pixel " << i;
        }
    }
}

} // namespace
} // namespace pw
