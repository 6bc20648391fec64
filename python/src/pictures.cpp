// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/palette.h"
#include "platform/screen.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Makes a learner's pictures from a screen of palette indices: halved, coloured, or both. Callers
// size the buffer with picturebytes and then go through makepicture, which picks one of three
// public functions; these choose between a plain loop and one that handles 16 pixels at a time.
// Both loops for a picture must give the same bytes, so a change to one belongs in the other too.
// They share constant tables built at compile time and keep no state between calls except the
// remembered answer about the processor.
#define PIXELWALL_PICTURES_SSE 1
#endif

namespace pw::py {

namespace {

struct rgbtable {
    std::array<uint8_t, 16 * 3> bytes{};
    std::array<std::array<uint8_t, 16>, 3> channel{}; // red, green and blue of each colour
    constexpr rgbtable() {
        for (size_t i = 0; i < 16; ++i)
            for (size_t c = 0; c < 3; ++c) {
                // The shift is 16, 8 and 0 for red, green and blue, and the cast drops whatever
                // lies above the byte: 0xff8000 gives 255, 128, 0.
                const auto v = static_cast<uint8_t>(palette[i] >> (16 - 8 * c));
                bytes[3 * i + c] = v;
                channel[c][i] = v;
            }
    }
};
constexpr rgbtable rgbof;

} // namespace

// The forms without SIMD: what other CPUs use, and what the tests hold the fast ones to.
namespace portable {

void halveindices(const uint8_t* screen, uint8_t* out) {
    for (int y = 0; y < halfheight; ++y) {
        const uint8_t* top = screen + static_cast<size_t>(2 * y) * screenwidth;
        const uint8_t* bottom = top + screenwidth;
        uint8_t* row = out + static_cast<size_t>(y) * halfwidth;
        for (int x = 0; x < halfwidth; ++x) {
            const uint8_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x],
                          d = bottom[2 * x + 1];
            row[x] = a ? a : b ? b : c ? c : d;
        }
    }
}

void torgb(const uint8_t* screen, uint8_t* out) {
    const uint8_t* table = rgbof.bytes.data();
    const size_t pixels = size_t{screenwidth} * screenheight;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* c = table + 3 * screen[i];
        out[3 * i] = c[0];
        out[3 * i + 1] = c[1];
        out[3 * i + 2] = c[2];
    }
}

void halvergb(const uint8_t* screen, uint8_t* out) {
    const uint8_t* table = rgbof.bytes.data();
    for (int y = 0; y < halfheight; ++y) {
        const uint8_t* top = screen + static_cast<size_t>(2 * y) * screenwidth;
        const uint8_t* bottom = top + screenwidth;
        uint8_t* row = out + static_cast<size_t>(y) * halfwidth * 3;
        for (int x = 0; x < halfwidth; ++x) {
            const uint8_t* a = table + 3 * top[2 * x];
            const uint8_t* b = table + 3 * top[2 * x + 1];
            const uint8_t* c = table + 3 * bottom[2 * x];
            const uint8_t* d = table + 3 * bottom[2 * x + 1];
            for (int k = 0; k < 3; ++k)
                row[3 * x + k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
}

} // namespace portable

namespace {

#if PIXELWALL_PICTURES_SSE
// Sixteen pixels at a time. The palette has 16 colours, so a byte shuffle looks up 16 colour
// indices at once; three more shuffles a channel put red, green and blue in their places.

// Which byte of a channel's 16 goes to each byte of the three 16-byte parts of 16 RGB pixels
// (0x80: none).
struct interleave {
    // The alignment is required by the aligned loads in storergb; each inner array is 16 bytes, so
    // all nine start on a 16-byte boundary.
    alignas(16) std::array<std::array<std::array<uint8_t, 16>, 3>, 3> from{}; // [part][channel]
    constexpr interleave() {
        for (int part = 0; part < 3; ++part)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 16; ++k) {
                    // Position in the 48 output bytes: the remainder by 3 is the channel and the
                    // quotient is the pixel. Part 1, byte 0 is position 16, the green of pixel 5,
                    // so only the green mask holds 5 there and the other two hold 0x80.
                    const int at = 16 * part + k;
                    from[static_cast<size_t>(part)][static_cast<size_t>(c)]
                        [static_cast<size_t>(k)] =
                            at % 3 == c ? static_cast<uint8_t>(at / 3) : uint8_t{0x80};
                }
    }
};
constexpr interleave rgbparts;

// Writes 48 bytes at out from 16 values of each channel. It is compiled for SSSE3 whatever the
// build's baseline, so it may run only after hasssse3 has said yes.
__attribute__((target("ssse3"))) inline void storergb(__m128i r, __m128i g, __m128i b,
                                                      uint8_t* out) {
    for (size_t part = 0; part < 3; ++part) {
        const auto& f = rgbparts.from[part];
        // A shuffle writes zero where its mask is 0x80, and each byte belongs to exactly one
        // channel, so OR merges the three without mixing them.
        const __m128i v = _mm_or_si128(
            _mm_or_si128(
                _mm_shuffle_epi8(r, _mm_load_si128(reinterpret_cast<const __m128i*>(f[0].data()))),
                _mm_shuffle_epi8(g, _mm_load_si128(reinterpret_cast<const __m128i*>(f[1].data())))),
            _mm_shuffle_epi8(b, _mm_load_si128(reinterpret_cast<const __m128i*>(f[2].data()))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), v);
    }
}

__m128i loadchannel(size_t c) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgbof.channel[c].data()));
}

// The four corners of 16 blocks of 2 x 2: top left, top right, bottom left, bottom right.
struct corners {
    __m128i a, b, c, d;
};
// Reads 32 pixels from each of the two rows and splits them into even and odd columns, keeping the
// blocks in order from left to right.
inline corners loadcorners(const uint8_t* top, const uint8_t* bottom) {
    const __m128i low = _mm_set1_epi16(0x00ff);
    const auto even = [&](__m128i x, __m128i y) {
        // In a 16-bit lane the even column is the low byte: pixels 3 and 7 load as 0x0703, the
        // mask leaves 3 and the shift in odd leaves 7. Both results fit a byte, so the saturating
        // pack changes nothing.
        return _mm_packus_epi16(_mm_and_si128(x, low), _mm_and_si128(y, low));
    };
    const auto odd = [&](__m128i x, __m128i y) {
        return _mm_packus_epi16(_mm_srli_epi16(x, 8), _mm_srli_epi16(y, 8));
    };
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16));
    return {even(t0, t1), odd(t0, t1), even(b0, b1), odd(b0, b1)};
}

void halveindicessse(const uint8_t* screen, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    // first not black, else the rest: keep r where x is black, take x elsewhere
    const auto unlessblack = [&](__m128i x, __m128i r) {
        const __m128i black = _mm_cmpeq_epi8(x, zero);
        return _mm_or_si128(_mm_and_si128(black, r), _mm_andnot_si128(black, x));
    };
    for (int y = 0; y < halfheight; ++y) {
        const uint8_t* top = screen + static_cast<size_t>(2 * y) * screenwidth;
        uint8_t* row = out + static_cast<size_t>(y) * halfwidth;
        // 320 is 20 times 16, so a row ends exactly on a vector and needs no tail loop; a width
        // that is not a multiple of 16 would write past the row.
        for (int x = 0; x < halfwidth; x += 16) {
            const corners k = loadcorners(top + 2 * x, top + screenwidth + 2 * x);
            // Evaluated from the inside out, so the earliest corner has the last word, as in the
            // plain loop: 0, 5, 7, 0 gives 7 after c and then 5 after b.
            const __m128i r = unlessblack(k.a, unlessblack(k.b, unlessblack(k.c, k.d)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), r);
        }
    }
}

__attribute__((target("ssse3"))) void torgbssse3(const uint8_t* screen, uint8_t* out) {
    const __m128i red = loadchannel(0), green = loadchannel(1), blue = loadchannel(2);
    const size_t pixels = size_t{screenwidth} * screenheight;
    // The pixel count is a multiple of 16, so there is no remainder to handle.
    for (size_t i = 0; i < pixels; i += 16) {
        const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(screen + i));
        // The indices serve as the shuffle mask, which picks the right entry for values 0 to 15.
        storergb(_mm_shuffle_epi8(red, idx), _mm_shuffle_epi8(green, idx),
                 _mm_shuffle_epi8(blue, idx), out + 3 * i);
    }
}

__attribute__((target("ssse3"))) void halvergbssse3(const uint8_t* screen, uint8_t* out) {
    const __m128i table[3] = {loadchannel(0), loadchannel(1), loadchannel(2)};
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (int y = 0; y < halfheight; ++y) {
        const uint8_t* top = screen + static_cast<size_t>(2 * y) * screenwidth;
        uint8_t* row = out + static_cast<size_t>(y) * halfwidth * 3;
        for (int x = 0; x < halfwidth; x += 16) {
            const corners k = loadcorners(top + 2 * x, top + screenwidth + 2 * x);
            __m128i mean[3];
            for (size_t c = 0; c < 3; ++c) {
                const __m128i va = _mm_shuffle_epi8(table[c], k.a),
                              vb = _mm_shuffle_epi8(table[c], k.b),
                              vc = _mm_shuffle_epi8(table[c], k.c),
                              vd = _mm_shuffle_epi8(table[c], k.d);
                // Widens to 16 bits before adding, because four bytes can reach 1020; adding two
                // and shifting by 2 is the plain loop's rounding.
                const auto sum = [&](auto unpack) {
                    const __m128i s =
                        _mm_add_epi16(_mm_add_epi16(unpack(va, zero), unpack(vb, zero)),
                                      _mm_add_epi16(unpack(vc, zero), unpack(vd, zero)));
                    return _mm_srli_epi16(_mm_add_epi16(s, two), 2);
                };
                // The low and high eight blocks are summed apart and packed back in their order.
                // The largest mean is 1022 >> 2 = 255, so the pack never clamps.
                mean[c] = _mm_packus_epi16(
                    sum([](__m128i p, __m128i q) { return _mm_unpacklo_epi8(p, q); }),
                    sum([](__m128i p, __m128i q) { return _mm_unpackhi_epi8(p, q); }));
            }
            storergb(mean[0], mean[1], mean[2], row + 3 * x);
        }
    }
}

bool hasssse3() {
    // Asked once, on the first call; the language makes this initialisation sound even when
    // several threads arrive together.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif

// The grey picture's weights. Along an axis of n source pixels, source pixel x covers
// [84 x, 84 x + 84) and output pixel j covers [n j, n j + n), in units of 1/84 of a source
// pixel; a source pixel overlaps one output pixel or two. Every overlap is a multiple of 12 down
// the 480 rows and of 4 along the 640 columns (84, 480 and 640 are), so the weights are kept
// divided by those: a row's at most 7, a column's at most 21. An output's sum is then
// 48 times smaller than its area-weighted sum and it is rounded against 307200 / 48 = 6400.
inline constexpr int rowunit = 12, columnunit = 4;
inline constexpr uint32_t grayarea = uint32_t{screenwidth} * screenheight / (rowunit * columnunit);

// The source rows of each output row in pairs, with their weights (a lone last row is paired
// with itself at weight 0), so that two rows are weighed and added in one step.
struct grayrows {
    static constexpr size_t most = 4;
    std::array<uint8_t, graysize> pairs{};
    std::array<std::array<std::array<uint16_t, 2>, most>, graysize> row{};
    std::array<std::array<std::array<uint8_t, 2>, most>, graysize> weight{};
    constexpr grayrows() {
        std::array<uint8_t, graysize> count{};
        const auto add = [&](int j, int y, int w) {
            const auto at = static_cast<size_t>(j);
            const size_t k = count[at]++;
            row[at][k / 2][k % 2] = static_cast<uint16_t>(y);
            weight[at][k / 2][k % 2] = static_cast<uint8_t>(w / rowunit);
        };
        for (int y = 0; y < screenheight; ++y) {
            const int lo = graysize * y, j = lo / screenheight;
            const int w = std::min(lo + graysize, (j + 1) * screenheight) - lo;
            add(j, y, w);
            if (w != graysize) add(j + 1, y, graysize - w);
        }
        for (size_t j = 0; j < graysize; ++j) {
            if (count[j] % 2) row[j][count[j] / 2][1] = row[j][count[j] / 2][0];
            pairs[j] = static_cast<uint8_t>((count[j] + 1) / 2);
        }
    }
};
// Each output column reads 16 source columns from its first one: the 8 or 9 that it overlaps,
// weighted, and zeros.
inline constexpr int graywindow = 16;
struct graycolumns {
    std::array<uint16_t, graysize> first{};
    alignas(16) std::array<std::array<int16_t, graywindow>, graysize> weight{};
    constexpr graycolumns() {
        for (int j = 0; j < graysize; ++j) {
            const int start = j * screenwidth, end = start + screenwidth;
            const int x0 = start / graysize, x1 = (end - 1) / graysize;
            first[static_cast<size_t>(j)] = static_cast<uint16_t>(x0);
            for (int x = x0; x <= x1; ++x)
                weight[static_cast<size_t>(j)][static_cast<size_t>(x - x0)] = static_cast<int16_t>(
                    (std::min(end, graysize * (x + 1)) - std::max(start, graysize * x)) /
                    columnunit);
        }
    }
};
constexpr grayrows grayy;
constexpr graycolumns grayx;

struct graytable {
    std::array<uint8_t, 16> luma{};
    constexpr graytable() {
        for (size_t i = 0; i < 16; ++i) {
            const uint32_t r = (palette[i] >> 16) & 0xff, g = (palette[i] >> 8) & 0xff,
                           b = palette[i] & 0xff;
            luma[i] = static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
        }
    }
};
constexpr graytable grayof;

// One output row's column sums: each screen column's grey levels down the rows of output row j,
// weighted. At most 255 * 480 / 12 = 10200, so 16 bits hold them. Padded with zeros for the
// last columns' windows.
using columnsums = std::array<int16_t, screenwidth + graywindow>;

uint8_t grayround(uint32_t total) {
    return static_cast<uint8_t>((total + grayarea / 2) / grayarea);
}

} // namespace

void portable::togray84(const uint8_t* screen, uint8_t* out) {
    columnsums sums{};
    for (size_t j = 0; j < graysize; ++j) {
        std::fill_n(sums.begin(), screenwidth, int16_t{0});
        for (size_t p = 0; p < grayy.pairs[j]; ++p)
            for (size_t k = 0; k < 2; ++k) {
                const uint8_t* line = screen + size_t{grayy.row[j][p][k]} * screenwidth;
                const int w = grayy.weight[j][p][k];
                for (size_t x = 0; x < screenwidth; ++x)
                    sums[x] = static_cast<int16_t>(sums[x] + w * grayof.luma[line[x] & 15]);
            }
        for (size_t i = 0; i < graysize; ++i) {
            const int16_t* from = sums.data() + grayx.first[i];
            uint32_t total = 0;
            for (size_t x = 0; x < graywindow; ++x)
                total += static_cast<uint32_t>(from[x] * grayx.weight[i][x]);
            out[j * graysize + i] = grayround(total);
        }
    }
}

namespace {

#if PIXELWALL_PICTURES_SSE
// Sixteen columns at a time down the rows: two rows' colour indices interleaved, looked up as
// grey levels by one shuffle, weighed and added pairwise by one multiply-add; then each output
// column's 16-column window by two 16-bit multiply-adds, four outputs summed together.
__attribute__((target("ssse3"))) void grayssse3(const uint8_t* screen, uint8_t* out) {
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grayof.luma.data()));
    alignas(16) columnsums sums{};
    alignas(16) std::array<uint32_t, 4> totals{};
    for (size_t j = 0; j < graysize; ++j) {
        const size_t pairs = grayy.pairs[j];
        // A batch's screens are far from the cache: the rows two output rows on are asked for
        // meanwhile, about six rows of 640 over these 40 steps.
        const uint8_t* ahead =
            j + 2 < graysize ? screen + size_t{grayy.row[j + 2][0][0]} * screenwidth : nullptr;
        for (size_t x = 0; x < screenwidth; x += 16) {
            if (ahead) {
                _mm_prefetch(reinterpret_cast<const char*>(ahead + 6 * x), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(ahead + 6 * x + 64), _MM_HINT_T0);
            }
            __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
            for (size_t p = 0; p < pairs; ++p) {
                const auto& rows = grayy.row[j][p];
                const auto& w = grayy.weight[j][p];
                const __m128i a = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(screen + size_t{rows[0]} * screenwidth + x));
                const __m128i b = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(screen + size_t{rows[1]} * screenwidth + x));
                const __m128i weights = _mm_set1_epi16(static_cast<int16_t>(w[0] | w[1] << 8));
                low = _mm_add_epi16(
                    low,
                    _mm_maddubs_epi16(_mm_shuffle_epi8(table, _mm_unpacklo_epi8(a, b)), weights));
                high = _mm_add_epi16(
                    high,
                    _mm_maddubs_epi16(_mm_shuffle_epi8(table, _mm_unpackhi_epi8(a, b)), weights));
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(sums.data() + x), low);
            _mm_store_si128(reinterpret_cast<__m128i*>(sums.data() + x + 8), high);
        }
        for (size_t i = 0; i < graysize; i += 4) {
            __m128i part[4];
            for (size_t k = 0; k < 4; ++k) {
                const int16_t* from = sums.data() + grayx.first[i + k];
                const int16_t* w = grayx.weight[i + k].data();
                part[k] = _mm_add_epi32(
                    _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(w))),
                    _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(w + 8))));
            }
            _mm_store_si128(
                reinterpret_cast<__m128i*>(totals.data()),
                _mm_hadd_epi32(_mm_hadd_epi32(part[0], part[1]), _mm_hadd_epi32(part[2], part[3])));
            for (size_t k = 0; k < 4; ++k) out[j * graysize + i + k] = grayround(totals[k]);
        }
    }
}
#endif

} // namespace

void togray84(const uint8_t* screen, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    if (hasssse3()) return grayssse3(screen, out);
#endif
    portable::togray84(screen, out);
}

size_t picturebytes(picture kind) {
    switch (kind) {
    case picture::indices:
        return size_t{screenwidth} * screenheight;
    case picture::indiceshalf:
        return size_t{halfwidth} * halfheight;
    case picture::rgb:
        return size_t{screenwidth} * screenheight * 3;
    case picture::rgbhalf:
        return size_t{halfwidth} * halfheight * 3;
    case picture::gray84:
        return size_t{graysize} * graysize;
    }
    return 0;
}

void halveindices(const uint8_t* screen, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    halveindicessse(screen, out);
#else
    portable::halveindices(screen, out);
#endif
}

void torgb(const uint8_t* screen, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    if (hasssse3()) return torgbssse3(screen, out);
#endif
    portable::torgb(screen, out);
}

void halvergb(const uint8_t* screen, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    if (hasssse3()) return halvergbssse3(screen, out);
#endif
    portable::halvergb(screen, out);
}

void makepicture(picture kind, const uint8_t* screen, uint8_t* out) {
    switch (kind) {
    case picture::indices:
        std::memcpy(out, screen, picturebytes(kind));
        return;
    case picture::indiceshalf:
        return halveindices(screen, out);
    case picture::rgb:
        return torgb(screen, out);
    case picture::rgbhalf:
        return halvergb(screen, out);
    case picture::gray84:
        return togray84(screen, out);
    }
}

} // namespace pw::py
