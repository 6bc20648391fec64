// SPDX-License-Identifier: MIT
#include "platform/fonts/strokeraster.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/fonts/smallfont.h"
#include "platform/screen.h"

namespace pw {

namespace {

struct ratio {
    int num, den;
};

// The scale of each size: 5 is 4/3 of the design, 8 is 5/2 and 10 is 4, the three that the
// screen's layout is planned around; the others fill the range in between.
constexpr std::array<ratio, 10> scales{
    {{1, 2}, {2, 3}, {1, 1}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};
constexpr int sizes = static_cast<int>(scales.size());
constexpr std::size_t codes = 256;

// Big enough for the largest glyph at the largest size: x up to 7 units, y from the top line
// to 2 units below the baseline, at 4 pixels a unit.
constexpr int gridw = smallfont::maxwidth * 4 + 1;
constexpr int gridh = (smallfont::baseline + smallfont::maxdescent) * 4 + 1;
static_assert(gridh * screenwidth < 65536, "offsets must fit 16 bits");

class rastertable {
  public:
    rastertable() {
        // The strokes are drawn by the screen's own line routine into a scratch screen and read
        // back, so that a glyph's strokes are exactly the one-pixel lines any other drawing gets.
        auto scratch = std::make_unique<screen>();
        std::array<std::array<size_t, codes>, sizes> first{};
        for (int size = 1; size <= sizes; ++size) {
            const std::size_t si = static_cast<std::size_t>(size - 1);
            for (std::size_t c = 0; c < codes; ++c) {
                const smallfont::glyph& g = smallfont::glyphof(static_cast<unsigned char>(c));
                scratch->setcolor(1);
                const int base = strokescale(smallfont::baseline, size);
                smallfont::forsegments(g.path, [&](smallfont::point a, smallfont::point b) {
                    scratch->line(strokescale(a.x, size), base - strokescale(a.h, size),
                                  strokescale(b.x, size), base - strokescale(b.h, size));
                });
                strokeraster r{nullptr, 0, static_cast<int16_t>(strokescale(g.advance, size)),
                               0,       0, 0};
                bool any = false;
                first[si][c] = pool.size();
                for (int dy = 0; dy < gridh; ++dy)
                    for (int dx = 0; dx < gridw; ++dx) {
                        if (scratch->getpixel(dx, dy) == 0) continue;
                        scratch->putpixel(dx, dy, 0);
                        pool.push_back(static_cast<uint16_t>(dy * screenwidth + dx));
                        if (!any) r.top = static_cast<int16_t>(dy);
                        r.bottom = static_cast<int16_t>(dy);
                        if (dx + 1 > r.width) r.width = static_cast<int16_t>(dx + 1);
                        any = true;
                    }
                r.count = static_cast<uint16_t>(pool.size() - first[si][c]);
                table[si][c] = r;
            }
        }
        // The pool is complete and never grows again: now the pointers into it are stable.
        for (std::size_t size = 0; size < sizes; ++size)
            for (std::size_t c = 0; c < codes; ++c)
                table[size][c].offsets = pool.data() + first[size][c];
    }

    const strokeraster& at(int size, unsigned char c) const {
        return table[static_cast<std::size_t>(size - 1)][c];
    }

  private:
    std::vector<uint16_t> pool;
    std::array<std::array<strokeraster, codes>, sizes> table{};
};

// Built before main runs, so that no frame pays for it or allocates for it.
const rastertable rasters;

} // namespace

int clampstrokesize(int size) {
    return size < 1 ? 1 : size > sizes ? sizes : size;
}

int strokescale(int units, int size) {
    const ratio r = scales[static_cast<size_t>(clampstrokesize(size) - 1)];
    return units * r.num / r.den;
}

const strokeraster& strokerasterof(int size, unsigned char c) {
    return rasters.at(clampstrokesize(size), c);
}

} // namespace pw
