// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <algorithm>
#include <array>

#include "platform/palette.h"
#include "platform/screen.h"

#if defined(__x86_64__)
#include <immintrin.h>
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
                const auto v = static_cast<uint8_t>(palette[i] >> (16 - 8 * c));
                bytes[3 * i + c] = v;
                channel[c][i] = v;
            }
    }
};
constexpr rgbtable rgbof;

#if !defined(__x86_64__)
void halveindicesplain(const uint8_t* screen, uint8_t* out) {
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
#endif

void torgbplain(const uint8_t* screen, uint8_t* out) {
    const uint8_t* table = rgbof.bytes.data();
    const size_t pixels = size_t{screenwidth} * screenheight;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* c = table + 3 * screen[i];
        out[3 * i] = c[0];
        out[3 * i + 1] = c[1];
        out[3 * i + 2] = c[2];
    }
}

void halvergbplain(const uint8_t* screen, uint8_t* out) {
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

#if PIXELWALL_PICTURES_SSE
// Sixteen pixels at a time. The palette has 16 colours, so a byte shuffle looks up 16 colour
// indices at once; three more shuffles a channel put red, green and blue in their places.

// Which byte of a channel's 16 goes to each byte of the three 16-byte parts of 16 RGB pixels
// (0x80: none).
struct interleave {
    alignas(16) std::array<std::array<std::array<uint8_t, 16>, 3>, 3> from{}; // [part][channel]
    constexpr interleave() {
        for (int part = 0; part < 3; ++part)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 16; ++k) {
                    const int at = 16 * part + k;
                    from[static_cast<size_t>(part)][static_cast<size_t>(c)]
                        [static_cast<size_t>(k)] =
                            at % 3 == c ? static_cast<uint8_t>(at / 3) : uint8_t{0x80};
                }
    }
};
constexpr interleave rgbparts;

__attribute__((target("ssse3"))) inline void storergb(__m128i r, __m128i g, __m128i b,
                                                      uint8_t* out) {
    for (size_t part = 0; part < 3; ++part) {
        const auto& f = rgbparts.from[part];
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
inline corners loadcorners(const uint8_t* top, const uint8_t* bottom) {
    const __m128i low = _mm_set1_epi16(0x00ff);
    const auto even = [&](__m128i x, __m128i y) {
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
        for (int x = 0; x < halfwidth; x += 16) {
            const corners k = loadcorners(top + 2 * x, top + screenwidth + 2 * x);
            const __m128i r = unlessblack(k.a, unlessblack(k.b, unlessblack(k.c, k.d)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), r);
        }
    }
}

__attribute__((target("ssse3"))) void torgbssse3(const uint8_t* screen, uint8_t* out) {
    const __m128i red = loadchannel(0), green = loadchannel(1), blue = loadchannel(2);
    const size_t pixels = size_t{screenwidth} * screenheight;
    for (size_t i = 0; i < pixels; i += 16) {
        const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(screen + i));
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
                const auto sum = [&](auto unpack) {
                    const __m128i s =
                        _mm_add_epi16(_mm_add_epi16(unpack(va, zero), unpack(vb, zero)),
                                      _mm_add_epi16(unpack(vc, zero), unpack(vd, zero)));
                    return _mm_srli_epi16(_mm_add_epi16(s, two), 2);
                };
                mean[c] = _mm_packus_epi16(
                    sum([](__m128i p, __m128i q) { return _mm_unpacklo_epi8(p, q); }),
                    sum([](__m128i p, __m128i q) { return _mm_unpackhi_epi8(p, q); }));
            }
            storergb(mean[0], mean[1], mean[2], row + 3 * x);
        }
    }
}

bool hasssse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

void lumarowssse3(const uint8_t* line, uint8_t* out);
#endif

// The gray picture's weights. Along an axis of n source pixels, source pixel x covers
// [84 x, 84 x + 84) and output pixel j covers [n j, n j + n), in units of 1/84 of a source
// pixel; a source pixel overlaps one output pixel or two.
struct grayrows {
    std::array<uint8_t, screenheight> first{};  // the first output row that row y touches
    std::array<uint8_t, screenheight> weight{}; // its overlap with that one; the rest: the next
    constexpr grayrows() {
        for (int y = 0; y < screenheight; ++y) {
            const int lo = graysize * y, j = lo / screenheight;
            first[static_cast<size_t>(y)] = static_cast<uint8_t>(j);
            weight[static_cast<size_t>(y)] =
                static_cast<uint8_t>(std::min(lo + graysize, (j + 1) * screenheight) - lo);
        }
    }
};
// Each output column: its first and last source columns, cut by its edges, and their overlaps;
// the columns between lie wholly inside it.
struct graycolumns {
    std::array<uint16_t, graysize> lo{}, hi{};
    std::array<uint8_t, graysize> wlo{}, whi{};
    constexpr graycolumns() {
        for (int j = 0; j < graysize; ++j) {
            const int start = j * screenwidth, end = start + screenwidth;
            const int x0 = start / graysize, x1 = (end - 1) / graysize;
            lo[static_cast<size_t>(j)] = static_cast<uint16_t>(x0);
            hi[static_cast<size_t>(j)] = static_cast<uint16_t>(x1);
            wlo[static_cast<size_t>(j)] =
                static_cast<uint8_t>(std::min(end, graysize * (x0 + 1)) - start);
            whi[static_cast<size_t>(j)] =
                static_cast<uint8_t>(end - std::max(start, graysize * x1));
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

#if PIXELWALL_PICTURES_SSE
__attribute__((target("ssse3"))) void lumarowssse3(const uint8_t* line, uint8_t* out) {
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grayof.luma.data()));
    for (int x = 0; x < screenwidth; x += 16) {
        const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(table, idx));
    }
}
#endif

// One screen row's grey levels.
void lumarow(const uint8_t* line, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    if (hasssse3()) return lumarowssse3(line, out);
#endif
    for (int x = 0; x < screenwidth; ++x) out[x] = grayof.luma[line[x] & 15];
}

// One output row from the weighted sums of its source rows' columns.
void grayrow(const uint32_t* sums, uint8_t* out) {
    constexpr uint32_t area = uint32_t{screenwidth} * screenheight;
    for (size_t j = 0; j < graysize; ++j) {
        const size_t x0 = grayx.lo[j], x1 = grayx.hi[j];
        uint32_t inside = 0;
        for (size_t x = x0 + 1; x < x1; ++x) inside += sums[x];
        const uint32_t total =
            grayx.wlo[j] * sums[x0] + graysize * inside + grayx.whi[j] * sums[x1];
        out[j] = static_cast<uint8_t>((total + area / 2) / area);
    }
}

} // namespace

void togray84(const uint8_t* screen, uint8_t* out) {
    // Down the columns first: each screen row's grey levels, weighted, into the sums of the one
    // or two output rows it overlaps; an output row is made once its last source row is in.
    // Whole numbers throughout: a column's sum is at most 255 * 480, an output's 255 * 640 * 480.
    std::array<uint32_t, screenwidth> sums{}, next{};
    std::array<uint8_t, screenwidth> luma{};
    size_t current = 0;
    for (int y = 0; y < screenheight; ++y) {
        const size_t i = grayy.first[static_cast<size_t>(y)];
        if (i != current) {
            grayrow(sums.data(), out + current * graysize);
            sums = next;
            next.fill(0);
            current = i;
        }
        lumarow(screen + static_cast<size_t>(y) * screenwidth, luma.data());
        const uint32_t w = grayy.weight[static_cast<size_t>(y)];
        for (size_t x = 0; x < screenwidth; ++x) sums[x] += w * luma[x];
        if (w != graysize)
            for (size_t x = 0; x < screenwidth; ++x) next[x] += (graysize - w) * luma[x];
    }
    grayrow(sums.data(), out + current * graysize);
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
    halveindicesplain(screen, out);
#endif
}

void torgb(const uint8_t* screen, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    if (hasssse3()) return torgbssse3(screen, out);
#endif
    torgbplain(screen, out);
}

void halvergb(const uint8_t* screen, uint8_t* out) {
#if PIXELWALL_PICTURES_SSE
    if (hasssse3()) return halvergbssse3(screen, out);
#endif
    halvergbplain(screen, out);
}

void makepicture(picture kind, const uint8_t* screen, uint8_t* out) {
    switch (kind) {
    case picture::indices:
        return; // the screen itself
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
