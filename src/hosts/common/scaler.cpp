// SPDX-License-Identifier: MIT
#include "hosts/common/scaler.h"

#include <algorithm>
#include <cstring>

namespace pw {

int largestscale(int areaw, int areah) {
    return std::max(1, std::min(areaw / screenwidth, areah / screenheight));
}

placement fitscreen(int windoww, int windowh) {
    placement p;
    p.scale = largestscale(windoww, windowh);
    p.ox = (windoww - screenwidth * p.scale) / 2;
    p.oy = (windowh - screenheight * p.scale) / 2;
    return p;
}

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
                if (changed[static_cast<std::size_t>(t)]) continue;
                for (int k = 0; k < words; ++k) {
                    uint64_t wa, wb;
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
            out[n++] = rect{t * tilew, band * tileh, (end - t) * tilew, tileh};
            t = end;
        }
    }
    return n;
}

rect windowrect(const rect& r, const placement& p, int windoww, int windowh) {
    const int x0 = std::max(0, p.ox + r.x * p.scale);
    const int y0 = std::max(0, p.oy + r.y * p.scale);
    const int x1 = std::min(windoww, p.ox + (r.x + r.w) * p.scale);
    const int y1 = std::min(windowh, p.oy + (r.y + r.h) * p.scale);
    return rect{x0, y0, x1 - x0, y1 - y0};
}

namespace {

template <int bpp>
void drawrows(const screen::pixels_t& src, const std::array<uint32_t, 16>& colours,
              const pixeltarget& dst, const placement& p, const rect& w) {
    const int k = p.scale;
    const std::size_t rowbytes = static_cast<std::size_t>(w.w) * bpp;
    for (int y = w.y; y < w.y + w.h;) {
        const int sy = (y - p.oy) / k;
        // The window rows of this screen row: the first is drawn, the others copied from it.
        const int rows = std::min(w.y + w.h, p.oy + (sy + 1) * k) - y;
        uint8_t* line = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch;
        uint8_t* out = line + static_cast<std::ptrdiff_t>(w.x) * bpp;
        const uint8_t* in = src.data() + static_cast<std::size_t>(sy) * screenwidth;
        int sx = (w.x - p.ox) / k;
        int left = p.ox + (sx + 1) * k - w.x; // window pixels left of this screen pixel
        for (int x = 0; x < w.w; ++x) {
            const uint32_t c = colours[in[sx] & 15];
            std::memcpy(out + static_cast<std::ptrdiff_t>(x) * bpp, &c, bpp);
            if (--left == 0) {
                ++sx;
                left = k;
            }
        }
        for (int i = 1; i < rows; ++i)
            std::memcpy(line + static_cast<std::ptrdiff_t>(i) * dst.pitch +
                            static_cast<std::ptrdiff_t>(w.x) * bpp,
                        out, rowbytes);
        y += rows;
    }
}

} // namespace

void drawscaled(const screen::pixels_t& src, const rect& r, const std::array<uint32_t, 16>& colours,
                const pixeltarget& dst, const placement& p) {
    const rect w = windowrect(r, p, dst.w, dst.h);
    if (w.empty()) return;
    switch (dst.bytesperpixel) {
    case 1:
        drawrows<1>(src, colours, dst, p, w);
        break;
    case 2:
        drawrows<2>(src, colours, dst, p, w);
        break;
    case 3:
        drawrows<3>(src, colours, dst, p, w);
        break;
    default:
        drawrows<4>(src, colours, dst, p, w);
        break;
    }
}

} // namespace pw
