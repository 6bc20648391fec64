// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace pw {

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Where the screen sits in a window, centred, black around: w x h window pixels, scale the
// whole factor each screen pixel is repeated by. At a whole scale w and h are exactly 640 and
// 480 times the scale; otherwise the picture is sharp (see scaler).
struct placement {
    int scale = 1;
    int ox = 0, oy = 0; // window position of the screen's top left; negative when cut off
    int w = screenwidth, h = screenheight;
    bool whole() const { return w == screenwidth * scale && h == screenheight * scale; }
};

// The largest whole scale at which the screen fits an area, at least 1.
int largestscale(int areaw, int areah);
// The same for a window whose frame (title bar, borders) takes framew x frameh more.
inline int largestscale(int areaw, int areah, int framew, int frameh) {
    return largestscale(areaw - framew, areah - frameh);
}
// The screen at the largest whole scale that fits.
placement fitscreen(int windoww, int windowh);
// The largest 4:3 picture that fits, with the largest whole scale inside it; in a window
// smaller than the screen, the screen at scale 1, cut.
placement fitsharp(int windoww, int windowh);

// The changes between two images, as rectangles of the screen: the screen is cut into tiles,
// and each run of changed tiles in a band of tiles becomes one rectangle. Comparing tiles
// costs far less than presenting what did not change.
class changefinder {
  public:
    static constexpr int tilew = 32, tileh = 8;
    static constexpr std::size_t maxrects =
        (screenwidth / tilew) / 2 * (screenheight / tileh) + screenheight / tileh;
    using rects = std::array<rect, maxrects>;

    static std::size_t find(const screen::pixels_t& now, const screen::pixels_t& before,
                            rects& out);
};

// Copies a rectangle of one screen image into another: a host keeps the image it shows, so
// that the next frame's changes are found against it.
void copyrect(const screen::pixels_t& from, screen::pixels_t& to, const rect& r);

// A window's pixels as the host can write them.
struct pixeltarget {
    uint8_t* pixels = nullptr;
    int pitch = 0; // bytes per row
    int w = 0, h = 0;
    int bytesperpixel = 4;
};

// How a colour of 8 bits a channel is packed into a target's pixel: each channel loses its low
// bits and goes to its place.
struct pixelformat {
    int rshift = 16, gshift = 8, bshift = 0;
    int rloss = 0, gloss = 0, bloss = 0;
    uint32_t pack(uint32_t r, uint32_t g, uint32_t b) const {
        return (r >> rloss) << rshift | (g >> gloss) << gshift | (b >> bloss) << bshift;
    }
};

// The window rectangle that a screen rectangle covers, cut to the window.
rect windowrect(const rect& r, const placement& p, int windoww, int windowh);

// Draws a rectangle of the screen into the target, each pixel as a scale x scale square of
// its colour (colours: the 16 palette entries in the target's pixel format).
void drawscaled(const screen::pixels_t& src, const rect& r, const std::array<uint32_t, 16>& colours,
                const pixeltarget& dst, const placement& p);

// Draws the screen at any placement. Each screen pixel is repeated by the whole scale, and the
// remainder is spread out: a window pixel that lies across the edge of two screen pixels
// takes both colours in proportion to its share of each. So at a whole scale the picture is
// exactly the plain square pixels, and at any other size every edge is at most one window
// pixel soft.
class scaler {
  public:
    // rgb: the 16 palette entries as 0xRRGGBB; colours: the same in the target's format.
    void place(const placement& p, const std::array<uint32_t, 16>& rgb,
               const std::array<uint32_t, 16>& colours, const pixelformat& f);
    const placement& placed() const { return p; }
    void draw(const screen::pixels_t& src, const rect& r, const pixeltarget& dst) const;

  private:
    // One window column or row: the screen pixel it starts in, and the share (of 256) of the
    // next one.
    struct tap {
        uint16_t at = 0;
        uint16_t next = 0;
    };
    static void maketaps(std::vector<tap>& taps, int size, int screensize);
    template <int bpp>
    void drawsharp(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const;

    placement p;
    std::array<uint32_t, 16> rgb{}, colours{};
    pixelformat format;
    std::vector<tap> cols, rows;
};

} // namespace pw
