// SPDX-License-Identifier: MIT
#include "hosts/common/changefinder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pw {

// Compares two screen images band by band and turns each run of neighbouring changed tiles into
// one rectangle in out, top to bottom and left to right. The return value says how many entries
// are valid; those after it keep whatever they held. Equal images give 0. copyrect can then bring
// the older image up to date, one rectangle at a time.
std::size_t changefinder::find(const screen::pixels_t& now, const screen::pixels_t& before,
                               rects& out) {
    static_assert(screenwidth % tilew == 0 && screenheight % tileh == 0);
    constexpr int tiles = screenwidth / tilew;
    constexpr int words = tilew / 8;
    std::size_t n = 0;
    constexpr std::size_t bandbytes = static_cast<std::size_t>(tileh) * screenwidth;
    for (int band = 0; band < screenheight / tileh; ++band) {
        // A band's rows lie together in memory, and most bands are the same as last time: one
        // library compare passes over them far faster than tile by tile.
        const std::size_t first = static_cast<std::size_t>(band) * bandbytes;
        if (std::memcmp(now.data() + first, before.data() + first, bandbytes) == 0) continue;
        std::array<bool, tiles> changed{};
        for (int row = band * tileh; row < (band + 1) * tileh; ++row) {
            const uint8_t* a = now.data() + static_cast<std::size_t>(row) * screenwidth;
            const uint8_t* b = before.data() + static_cast<std::size_t>(row) * screenwidth;
            for (int t = 0; t < tiles; ++t) {
                // One differing word settles a tile, so the band's later rows skip it.
                if (changed[static_cast<std::size_t>(t)]) continue;
                for (int k = 0; k < words; ++k) {
                    uint64_t wa, wb;
                    // Copying into a local word compares eight pixels at once without needing
                    // aligned rows.
                    std::memcpy(&wa, a + t * tilew + k * 8, 8);
                    std::memcpy(&wb, b + t * tilew + k * 8, 8);
                    if (wa != wb) {
                        changed[static_cast<std::size_t>(t)] = true;
                        break;
                    }
                }
            }
        }
        for (int t = 0; t < tiles;) {
            if (!changed[static_cast<std::size_t>(t)]) {
                ++t;
                continue;
            }
            int end = t;
            while (end < tiles && changed[static_cast<std::size_t>(end)]) ++end;
            // Tiles 3 and 4 changed in band 2 give x 96, y 16, 64 wide, 8 high. Runs are separated
            // by an unchanged tile, so a band yields at most half its tiles, rounded up, which
            // maxrects has room for.
            out[n++] = rect{t * tilew, band * tileh, (end - t) * tilew, tileh};
            t = end;
        }
    }
    return n;
}

// Nothing is clipped: the rectangle must lie within the screen.
void copyrect(const screen::pixels_t& from, screen::pixels_t& to, const rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto at = static_cast<std::ptrdiff_t>(y * screenwidth + r.x);
        std::copy_n(from.begin() + at, r.w, to.begin() + at);
    }
}

} // namespace pw
