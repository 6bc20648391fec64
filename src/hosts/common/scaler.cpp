// SPDX-License-Identifier: MIT
#include "hosts/common/scaler.h"

#include <algorithm>
#include <cstring>

namespace pw {

namespace {

// Copies the first bpp bytes of c, which are its low ones on a little-endian host; memcpy also
// allows a pixel at an unaligned address.
template <int bpp> void put(uint8_t* at, uint32_t c) {
    std::memcpy(at, &c, bpp);
}

} // namespace

// Needs size to be at least screensize, or a window pixel could span more than two screen pixels.
// The last entry starts in the last screen pixel with nothing over, so its next stays 0 and no
// reader steps past the screen's edge.
void scaler::maketaps(std::vector<tap>& taps, int size, int screensize) {
    // Window pixel i covers [i, i + 1) of the window, [i, i + 1) * screensize / size of the
    // screen: less than one screen pixel, so at most two.
    taps.assign(static_cast<std::size_t>(size), tap{});
    for (int i = 0; i < size; ++i) {
        const int at = i * screensize / size;
        // With 640 columns on 1440, window column 2 starts in screen column 0 and over is 3 * 640
        // - 1440 = 480, so next is 192 of 256: three quarters of column 1. Zero or less means the
        // pixel lies within one column.
        const int over = (i + 1) * screensize - (at + 1) * size; // share of the next, of size
        tap& t = taps[static_cast<std::size_t>(i)];
        t.at = static_cast<uint16_t>(at);
        if (over > 0) t.next = static_cast<uint16_t>((over * 256 + screensize / 2) / screensize);
    }
}

void scaler::prepare(const placement& np, const std::array<uint32_t, 16>& nrgb,
                     const pixelformat& f) {
    p = np;
    rgb = nrgb;
    format = f;
    // Both forms are kept: the packed one is stored as it is for unmixed pixels, while mixing
    // needs the full 8 bits of each channel.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = f.pack(rgb[i]);
    // The one choice of how to draw, made here rather than for every rectangle.
    static constexpr std::array<drawer, 4> whole = {&scaler::drawwhole<1>, &scaler::drawwhole<2>,
                                                    &scaler::drawwhole<3>, &scaler::drawwhole<4>};
    static constexpr std::array<drawer, 4> sharp = {&scaler::drawsharp<1>, &scaler::drawsharp<2>,
                                                    &scaler::drawsharp<3>, &scaler::drawsharp<4>};
    const auto depth = static_cast<std::size_t>(std::clamp(f.bytesperpixel, 1, 4) - 1);
    drawing = p.whole() ? whole[depth] : sharp[depth];
    // Whole scales find their screen pixels by division and counting, so they need no taps.
    if (p.whole()) {
        cols.clear();
        rows.clear();
        return;
    }
    maketaps(cols, p.w, screenwidth);
    maketaps(rows, p.h, screenheight);
}

void scaler::clear(const pixeltarget& dst) const {
    // Packed rather than plain zero, because the format's opaque bits must be set in black too.
    const uint32_t black = format.pack(0);
    const auto bpp = static_cast<std::size_t>(std::clamp(format.bytesperpixel, 1, 4));
    for (int y = 0; y < dst.h; ++y) {
        uint8_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch;
        for (int x = 0; x < dst.w; ++x)
            std::memcpy(row + static_cast<std::size_t>(x) * bpp, &black, bpp);
    }
}

// Relies on w lying inside both the target and the picture, as windowrect leaves it; the divisions
// by k then never see a negative number, even where the picture's offset is negative.
template <int bpp>
void scaler::drawwhole(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const {
    const int k = p.scale;
    const std::size_t rowbytes = static_cast<std::size_t>(w.w) * bpp;
    for (int y = w.y; y < w.y + w.h;) {
        const int sy = (y - p.oy) / k;
        // The window rows of this screen row: the first is drawn, the others copied from it.
        const int nrows = std::min(w.y + w.h, p.oy + (sy + 1) * k) - y;
        uint8_t* line = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch;
        uint8_t* out = line + static_cast<std::ptrdiff_t>(w.x) * bpp;
        const uint8_t* in = src.data() + static_cast<std::size_t>(sy) * screenwidth;
        int sx = (w.x - p.ox) / k;
        // Counting down saves a division for each pixel. At scale 2 with ox 320, w.x 322 gives sx
        // 1 and left 2, so sx moves on after two pixels.
        int left = p.ox + (sx + 1) * k - w.x; // window pixels left of this screen pixel
        for (int x = 0; x < w.w; ++x) {
            put<bpp>(out + static_cast<std::ptrdiff_t>(x) * bpp, colours[in[sx] & 15]);
            if (--left == 0) {
                ++sx;
                left = k;
            }
        }
        for (int i = 1; i < nrows; ++i)
            std::memcpy(line + static_cast<std::ptrdiff_t>(i) * dst.pitch +
                            static_cast<std::ptrdiff_t>(w.x) * bpp,
                        out, rowbytes);
        y += nrows;
    }
}

// Mixes up to four screen pixels for each window pixel, weighted by the column's and the row's
// taps, with shortcuts for the common cases where no mixing is needed.
template <int bpp>
void scaler::drawsharp(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const {
    const std::size_t rowbytes = static_cast<std::size_t>(w.w) * bpp;
    const uint8_t* previous = nullptr; // the last row drawn, when it had a single screen row
    int previousat = -1;
    for (int y = w.y; y < w.y + w.h; ++y) {
        const tap ty = rows[static_cast<std::size_t>(y - p.oy)];
        uint8_t* out = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch +
                       static_cast<std::ptrdiff_t>(w.x) * bpp;
        // At 480 rows on 1080, window rows 0 and 1 both show screen row 0 alone, so row 1 is
        // copied; row 2 shares screen rows 0 and 1 and must be mixed.
        if (ty.next == 0 && previous && previousat == ty.at) {
            std::memcpy(out, previous, rowbytes);
            continue;
        }
        const uint8_t* a = src.data() + static_cast<std::size_t>(ty.at) * screenwidth;
        // Without a share of the next row, b stays on a, so the last screen row never reads beyond
        // the image.
        const uint8_t* b = ty.next ? a + screenwidth : a;
        const uint32_t wb = ty.next, wa = 256 - wb;
        for (int x = 0; x < w.w; ++x) {
            const tap tx = cols[static_cast<std::size_t>(w.x + x - p.ox)];
            uint8_t* o = out + static_cast<std::ptrdiff_t>(x) * bpp;
            const unsigned c00 = a[tx.at] & 15u;
            if (tx.next == 0 && ty.next == 0) {
                put<bpp>(o, colours[c00]);
                continue;
            }
            const std::size_t x1 = tx.next ? tx.at + 1u : tx.at;
            const unsigned c01 = a[x1] & 15u, c10 = b[tx.at] & 15u, c11 = b[x1] & 15u;
            // Equal colours would mix to themselves, so the packed colour gives the same pixel
            // without the arithmetic.
            if (c00 == c01 && c00 == c10 && c00 == c11) {
                put<bpp>(o, colours[c00]);
                continue;
            }
            const uint32_t vb = tx.next, va = 256 - vb;
            // The four weights add up to 256 * 256 = 65536, hence the shift by 16 below, with
            // 32768 added to round. The largest sum, 65536 * 255 + 32768, fits in 32 bits.
            const uint32_t k00 = va * wa, k01 = vb * wa, k10 = va * wb, k11 = vb * wb;
            uint32_t ch[3];
            for (int s = 0; s < 3; ++s) {
                const int sh = 16 - 8 * s;
                ch[s] = (k00 * (rgb[c00] >> sh & 255) + k01 * (rgb[c01] >> sh & 255) +
                         k10 * (rgb[c10] >> sh & 255) + k11 * (rgb[c11] >> sh & 255) + 32768) >>
                        16;
            }
            put<bpp>(o, format.pack(ch[0], ch[1], ch[2]));
        }
        // A mixed row cannot be reused for a row that shows a single screen row, so it clears the
        // pointer.
        previous = ty.next == 0 ? out : nullptr;
        previousat = ty.at;
    }
}

} // namespace pw
