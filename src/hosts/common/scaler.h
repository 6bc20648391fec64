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

// How the screen fills a window larger than itself (--scaling).
enum class scaling {
    sharp,   // the largest 4:3 picture, whole-number blocks with their edges shared out
    integer, // whole-number scales only, black borders around
};

// The largest whole scale at which the screen fits an area, at least 1.
int largestscale(int areaw, int areah);
// The same for a window whose frame (title bar, borders) takes framew x frameh more.
inline int largestscale(int areaw, int areah, int framew, int frameh) {
    return largestscale(areaw - framew, areah - frameh);
}
// --scaling integer: the screen at the largest whole scale that fits.
placement fitinteger(int windoww, int windowh);
// --scaling sharp: the largest 4:3 picture that fits, with the largest whole scale inside it;
// in a window smaller than the screen, the screen at scale 1, cut.
placement fitsharp(int windoww, int windowh);
inline placement fit(scaling s, int windoww, int windowh) {
    return s == scaling::sharp ? fitsharp(windoww, windowh) : fitinteger(windoww, windowh);
}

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

// A window's pixels as the host can write them, in the pixel format the scaler was placed with.
struct pixeltarget {
    uint8_t* pixels = nullptr;
    int pitch = 0; // bytes per row
    int w = 0, h = 0;
};

// How a colour of 8 bits a channel is a target's pixel: each channel loses its low bits and
// goes to its place, the opaque bits (an alpha channel's) are set, and the pixel takes
// bytesperpixel bytes in memory, low byte first.
struct pixelformat {
    int rshift = 16, gshift = 8, bshift = 0;
    int rloss = 0, gloss = 0, bloss = 0;
    uint32_t opaque = 0;
    int bytesperpixel = 4; // 1 to 4
    uint32_t pack(uint32_t r, uint32_t g, uint32_t b) const {
        return (r >> rloss) << rshift | (g >> gloss) << gshift | (b >> bloss) << bshift | opaque;
    }
    // rgb: 0xRRGGBB.
    uint32_t pack(uint32_t rgb) const { return pack(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255); }
};

// The window rectangle that a screen rectangle covers, cut to the window.
rect windowrect(const rect& r, const placement& p, int windoww, int windowh);

// Draws the screen at any placement. Each screen pixel is repeated by the whole scale, and the
// remainder is spread out: a window pixel that lies across the edge of two screen pixels
// takes both colours in proportion to its share of each. So at a whole scale the picture is
// exactly the plain square pixels, and at any other size every edge is at most one window
// pixel soft.
class scaler {
  public:
    // rgb: the 16 colours the screen's indices stand for, as 0xRRGGBB.
    void place(const placement& p, const std::array<uint32_t, 16>& rgb, const pixelformat& f);
    const placement& placed() const { return p; }
    // A rectangle of the screen into the target, as every window pixel it touches shows it;
    // nothing before the first place.
    void draw(const screen::pixels_t& src, const rect& r, const pixeltarget& dst) const {
        const rect w = windowrect(r, p, dst.w, dst.h);
        if (drawing && !w.empty()) (this->*drawing)(src, dst, w);
    }
    // The whole target in black, the borders round the picture included.
    void clear(const pixeltarget& dst) const;

  private:
    // One window column or row: the screen pixel it starts in, and the share (of 256) of the
    // next one.
    struct tap {
        uint16_t at = 0;
        uint16_t next = 0;
    };
    using drawer = void (scaler::*)(const screen::pixels_t&, const pixeltarget&, const rect&) const;
    static void maketaps(std::vector<tap>& taps, int size, int screensize);
    // Window rectangle w, inside the target: at a whole scale each screen row is drawn once and
    // copied, otherwise each window pixel is mixed from its taps.
    template <int bpp>
    void drawwhole(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const;
    template <int bpp>
    void drawsharp(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const;

    placement p;
    std::array<uint32_t, 16> rgb{}, colours{}; // colours: rgb packed in the target's format
    pixelformat format;
    drawer drawing = nullptr; // chosen by place for the scale and the format
    std::vector<tap> cols, rows;
};

} // namespace pw
