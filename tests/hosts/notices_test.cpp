// SPDX-License-Identifier: MIT
// The notices over the window's picture: laid out inside the window whatever its size, and
// gone without a trace once the picture under their box is drawn again.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/notices.h"
#include "hosts/common/scaler.h"
#include "platform/palette.h"

namespace pw {
namespace {

struct canvas {
    int w, h;
    std::vector<uint32_t> px;
    canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(w * h), 0) {}
    pixeltarget target() { return {reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h, 4}; }
};

scaler placed(const placement& p) {
    std::array<uint32_t, 16> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = palette[i] & 0xffffff;
    scaler s;
    s.place(p, rgb, rgb, pixelformat{});
    return s;
}

// A screen with something everywhere: every pixel's colour from its place.
screen::pixels_t busy() {
    screen::pixels_t px{};
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x)
            px[static_cast<std::size_t>(y * screenwidth + x)] =
                static_cast<uint8_t>((x / 3 + y / 5 + x * y) % 16);
    return px;
}

TEST(notices, goawithoutatraceatanysize) {
    const screen::pixels_t src = busy();
    const std::vector<std::string_view> lines{"paused: press a key to go on",
                                              "saved /home/someone/Pictures/pixelwall-x.png"};
    // Whole scales, sharp sizes with remainders, full screens with borders, and windows
    // smaller than the screen (cut, the box cut to the window).
    const std::array<std::array<int, 2>, 8> sizes{
        {{640, 480}, {1280, 960}, {1366, 768}, {1920, 1080}, {1000, 700}, {1300, 1000},
         {400, 300}, {641, 481}}};
    for (const auto [w, h] : sizes) {
        for (const bool sharp : {true, false}) {
            const placement p = sharp ? fitsharp(w, h) : fitscreen(w, h);
            const scaler s = placed(p);
            canvas clean(w, h), c(w, h);
            s.draw(src, rect{0, 0, screenwidth, screenheight}, clean.target());
            s.draw(src, rect{0, 0, screenwidth, screenheight}, c.target());
            const noticelayout l = laynotices(lines, p, w, h);
            ASSERT_FALSE(l.box.empty()) << w << "x" << h;
            EXPECT_GE(l.box.x, 0);
            EXPECT_GE(l.box.y, 0);
            EXPECT_LE(l.box.x + l.box.w, w);
            EXPECT_LE(l.box.y + l.box.h, h);
            EXPECT_EQ(l.textscale, std::max(1, p.scale));
            drawnotices(lines, l, c.target(), 0xffff55, 0x0000aa);
            EXPECT_NE(c.px, clean.px) << "nothing drawn at " << w << "x" << h;
            s.draw(src, screenrectunder(l.box, p), c.target());
            EXPECT_EQ(c.px, clean.px) << "a trace of the box at " << w << "x" << h
                                      << (sharp ? " sharp" : " integer");
        }
    }
}

TEST(notices, heldfirstthesaidonegoesintime) {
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
}

} // namespace
} // namespace pw
