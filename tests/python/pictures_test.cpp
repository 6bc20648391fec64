// SPDX-License-Identifier: MIT
// The Python module's pictures, as plain C++ so that every CPU's build runs them: the fast
// forms equal the portable ones byte for byte, and the 84 x 84 grey picture is the exact area
// average, whichever form made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform/palette.h"
#include "platform/screen.h"

using namespace pw::py;

namespace {

constexpr size_t pixels = size_t{pw::screenwidth} * pw::screenheight;

// Screens of colour indices: noise, and the flat and sharp ones that put the sums at their
// ends (every pixel the brightest colour, stripes one pixel wide across each axis).
std::vector<std::pair<std::string, std::vector<uint8_t>>> screens() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
    std::mt19937 random(4711);
    for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t> s(pixels);
        for (auto& p : s) p = static_cast<uint8_t>(random() % 16);
        all.emplace_back("noise " + std::to_string(k), s);
    }
    all.emplace_back("white", std::vector<uint8_t>(pixels, 15));
    std::vector<uint8_t> rows(pixels), columns(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        rows[i] = (i / pw::screenwidth) % 2 ? 15 : 0;
        columns[i] = (i % pw::screenwidth) % 2 ? 15 : 1;
    }
    all.emplace_back("rows", rows);
    all.emplace_back("columns", columns);
    return all;
}

// The grey picture straight from its definition: each colour's luma, times the overlap of each
// source pixel with the output pixel along both axes (in 1/84 of a source pixel), over the
// output pixel's area, rounded to the nearest.
std::vector<uint8_t> greyreference(const std::vector<uint8_t>& screen) {
    const auto overlap = [](int x, int j, int n) {
        return std::max(0, std::min(84 * x + 84, n * j + n) - std::max(84 * x, n * j));
    };
    std::vector<uint8_t> out(size_t{graysize} * graysize);
    const int64_t area = int64_t{pw::screenwidth} * pw::screenheight;
    for (int j = 0; j < graysize; ++j)
        for (int i = 0; i < graysize; ++i) {
            int64_t sum = 0;
            // The source pixels that output pixel (i, j) overlaps, and one more each way.
            const int top = pw::screenheight * j / 84, left = pw::screenwidth * i / 84;
            for (int y = std::max(0, top - 1); y <= std::min(pw::screenheight - 1, top + 7); ++y) {
                const int wy = overlap(y, j, pw::screenheight);
                for (int x = std::max(0, left - 1); x <= std::min(pw::screenwidth - 1, left + 9);
                     ++x) {
                    const int wx = overlap(x, i, pw::screenwidth);
                    const uint32_t c = pw::palette[screen[size_t(y) * pw::screenwidth + size_t(x)]];
                    const int64_t luma = (299 * ((c >> 16) & 0xff) + 587 * ((c >> 8) & 0xff) +
                                          114 * (c & 0xff) + 500) /
                                         1000;
                    sum += luma * wy * wx;
                }
            }
            out[size_t(j) * graysize + size_t(i)] = static_cast<uint8_t>((sum + area / 2) / area);
        }
    return out;
}

} // namespace

TEST(ObservationPictures, FastFormsEqualThePortableOnes) {
    using maker = void (*)(const uint8_t*, uint8_t*);
    const struct {
        picture kind;
        maker portable;
    } kinds[] = {{picture::indiceshalf, portable::halveindices},
                 {picture::rgb, portable::torgb},
                 {picture::rgbhalf, portable::halvergb},
                 {picture::gray84, portable::togray84}};
    for (const auto& [name, screen] : screens())
        for (const auto& k : kinds) {
            std::vector<uint8_t> fast(picturebytes(k.kind), 0xaa), plain(fast.size(), 0x55);
            makepicture(k.kind, screen.data(), fast.data());
            k.portable(screen.data(), plain.data());
            EXPECT_EQ(fast, plain) << name << ", picture " << int(k.kind);
        }
}

TEST(ObservationPictures, TheGreyPictureIsTheExactAreaAverage) {
    for (const auto& [name, screen] : screens()) {
        const std::vector<uint8_t> want = greyreference(screen);
        std::vector<uint8_t> fast(want.size()), plain(want.size());
        togray84(screen.data(), fast.data());
        portable::togray84(screen.data(), plain.data());
        EXPECT_EQ(fast, want) << name;
        EXPECT_EQ(plain, want) << name;
    }
}
