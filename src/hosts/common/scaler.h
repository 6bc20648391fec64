// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

namespace pw {

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Where the screen sits in a window: square pixels at a whole scale, centred, black around.
struct placement {
    int scale = 1;
    int ox = 0, oy = 0; // window position of the screen's top left; negative when cut off
};

// The largest whole scale at which the screen fits an area, at least 1.
int largestscale(int areaw, int areah);
placement fitscreen(int windoww, int windowh);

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

// A window's pixels as the host can write them.
struct pixeltarget {
    uint8_t* pixels = nullptr;
    int pitch = 0; // bytes per row
    int w = 0, h = 0;
    int bytesperpixel = 4;
};

// The window rectangle that a screen rectangle covers, cut to the window.
rect windowrect(const rect& r, const placement& p, int windoww, int windowh);

// Draws a rectangle of the screen into the target, each pixel as a scale x scale square of
// its colour (colours: the 16 palette entries in the target's pixel format).
void drawscaled(const screen::pixels_t& src, const rect& r, const std::array<uint32_t, 16>& colours,
                const pixeltarget& dst, const placement& p);

} // namespace pw
