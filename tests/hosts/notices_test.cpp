// SPDX-License-Identifier: MIT
// The notices over the window's picture: laid out inside the window whatever its size, drawn
// over the presented picture and never into the image shown, and gone without a trace once
// the picture is drawn again, as the window does when what they say changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "hosts/common/notices.h"
#include "hosts/common/noticetarget.h"
#include "hosts/common/pixelformat.h"
#include "hosts/common/placement.h"
#include "hosts/common/presenter.h"

namespace pw {
namespace {

// A window's pixels in memory, and the rectangles last sent.
class memtarget final : public presenttarget {
  public:
    memtarget(int width, int height)
        : w(width), h(height), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    pixeltarget open() override { return {reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h}; }
    void show(std::span<const rect> drawn) override { sent.assign(drawn.begin(), drawn.end()); }
    int w, h;
    std::vector<uint32_t> px;
    std::vector<rect> sent;
};

// A screen with something everywhere: every pixel's colour from its place.
void busy(screen& s, int seed) {
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x)
            s.pixels()[static_cast<std::size_t>(y * screenwidth + x)] =
                static_cast<uint8_t>((x / 3 + y / 5 + x * y + seed) % 16);
}

bool inside(const rect& b, int x, int y) {
    return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

TEST(Notices, LaidOverThePictureAndGoneWithoutATrace) {
    const auto heldscreen = std::make_unique<screen>(); // too big for a wasm stack
    screen& scr = *heldscreen;
    busy(scr, 0);
    noticeboard board;
    board.hold("paused: press a key to go on");
    board.say("saved /home/someone/Pictures/pixelwall-x.png", 0);
    const pixelformat f{};
    // Whole scales, sharp sizes with remainders, full screens with borders, and windows
    // smaller than the screen (cut, the box cut to the window).
    // clang-format off
    const std::array<std::array<int, 2>, 8> sizes{
        {{640, 480}, {1280, 960}, {1366, 768}, {1920, 1080}, {1000, 700}, {1300, 1000},
         {400, 300}, {641, 481}}};
    // clang-format on
    for (const auto [w, h] : sizes) {
        for (const scaling s : {scaling::sharp, scaling::integer}) {
            const placement p = fit(s, w, h);
            // Two presenters' change lists are more than a wasm stack holds.
            const auto cleanheld = std::make_unique<presenter>(),
                       shownheld = std::make_unique<presenter>();
            presenter &clean = *cleanheld, &shown = *shownheld;
            clean.place(p, f);
            shown.place(p, f);
            memtarget bare(w, h), window(w, h);
            noticetarget noticed(board, shown);
            noticed.over(&window, f);
            clean.present(scr, bare);
            shown.present(scr, noticed);
            const noticelayout l = laynotices(board.lines(), p, w, h);
            ASSERT_FALSE(l.box.empty()) << w << "x" << h;
            EXPECT_GE(l.box.x, 0);
            EXPECT_GE(l.box.y, 0);
            EXPECT_LE(l.box.x + l.box.w, w);
            EXPECT_LE(l.box.y + l.box.h, h);
            EXPECT_EQ(l.textscale, std::max(1, p.scale));
            // The picture everywhere but in the box; in the box its two colours only.
            std::size_t differ = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * w + x);
                    if (inside(l.box, x, y)) {
                        const uint32_t v = window.px[i] & 0xffffff;
                        EXPECT_TRUE(v == 0xffff55 || v == 0x0000aa) << x << "," << y;
                    } else {
                        differ += window.px[i] != bare.px[i];
                    }
                }
            EXPECT_EQ(differ, 0u) << w << "x" << h;
            EXPECT_EQ(shown.shown().pixels(), scr.pixels()) << "the notices reached the image";

            // A frame that draws across the box: the box again, and sent.
            const auto nextheld = std::make_unique<screen>(scr);
            screen& next = *nextheld;
            const int sx = (l.box.x - p.ox) * screenwidth / p.w + 1;
            const int sy = (l.box.y - p.oy) * screenheight / p.h + 1;
            if (sx >= 0 && sy >= 0 && sx < screenwidth && sy < screenheight) {
                next.pixels()[static_cast<std::size_t>(sy * screenwidth + sx)] ^= 1;
                shown.present(next, noticed);
                EXPECT_NE(std::find_if(window.sent.begin(), window.sent.end(),
                                       [&](const rect& r) {
                                           return r.x == l.box.x && r.y == l.box.y &&
                                                  r.w == l.box.w && r.h == l.box.h;
                                       }),
                          window.sent.end());
                EXPECT_EQ(window.px[static_cast<std::size_t>(l.box.y * w + l.box.x)] & 0xffffff,
                          0xffff55u);
                clean.present(next, bare);
            }

            // Nothing more to say: the whole picture again, as the window asks, and no trace.
            noticeboard quiet;
            noticetarget none(quiet, shown);
            none.over(&window, f);
            shown.place(p, f);
            shown.present(shown.shown(), none);
            EXPECT_EQ(window.px, bare.px) << "a trace of the box at " << w << "x" << h;
        }
    }
}

TEST(Notices, HeldFirstTheSaidOneGoesInTime) {
    noticeboard b;
    EXPECT_TRUE(b.lines().empty());
    EXPECT_TRUE(laynotices(b.lines(), fitsharp(640, 480), 640, 480).box.empty());
    b.say("saved a.png", 1000);
    b.hold("paused");
    ASSERT_EQ(b.lines().size(), 2u);
    EXPECT_EQ(b.lines()[0], "paused");
    EXPECT_EQ(b.lines()[1], "saved a.png");
    EXPECT_FALSE(b.expire(1000 + noticeboard::sayfor_ms - 1));
    EXPECT_TRUE(b.expire(1000 + noticeboard::sayfor_ms));
    EXPECT_FALSE(b.expire(1000 + noticeboard::sayfor_ms + 1)); // once
    ASSERT_EQ(b.lines().size(), 1u);
    b.release();
    EXPECT_TRUE(b.lines().empty());
    // A newer said notice replaces the older, with its own time.
    b.say("one", 0);
    b.say("two", 3000);
    EXPECT_FALSE(b.expire(noticeboard::sayfor_ms));
    ASSERT_EQ(b.lines().size(), 1u);
    EXPECT_EQ(b.lines()[0], "two");
    // Taken back only if it is the one shown.
    EXPECT_FALSE(b.unsay("one"));
    EXPECT_TRUE(b.unsay("two"));
    EXPECT_TRUE(b.lines().empty());
    EXPECT_FALSE(b.unsay("two"));
}

} // namespace
} // namespace pw
