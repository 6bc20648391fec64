// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>

#include "hosts/common/placement.h"
#include "platform/screen.h"

namespace pw {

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

} // namespace pw
