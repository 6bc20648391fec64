// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "hosts/common/palettes.h"

namespace pw {
namespace {

using matrix = std::array<std::array<double, 3>, 3>;

// How a colour-blind eye sees linear RGB: Machado, Oliveira and Fernandes (2009), severity 1.
struct vision {
    const char* name;
    matrix m;
};
constexpr std::array<vision, 4> visions{{
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
}};

struct lab {
    double l, a, b;
};

double linear(uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB as the eye sees it, in CIE L*a*b* with D65's white; what the eye's matrix takes out of
// the display's range is cut back to it.
lab seen(uint32_t rgb, const matrix& m) {
    const std::array<double, 3> in{linear(rgb >> 16 & 255), linear(rgb >> 8 & 255),
                                   linear(rgb & 255)};
    std::array<double, 3> c{};
    for (std::size_t i = 0; i < 3; ++i)
        c[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    const double x = 0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2];
    const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    const double z = 0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2];
    const auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIE 1976 Delta E.
double apart(const lab& p, const lab& q) {
    return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// The closest two of a palette's colours as an eye sees them.
struct closest {
    double delta = 1e9;
    std::size_t i = 0, j = 0;
};
closest closestpair(const std::array<uint32_t, 16>& p, const matrix& m) {
    closest c;
    for (std::size_t i = 0; i < 16; ++i)
        for (std::size_t j = i + 1; j < 16; ++j)
            if (const double d = apart(seen(p[i], m), seen(p[j], m)); d < c.delta) c = {d, i, j};
    return c;
}

// Any two colours of the high-contrast palette stay told apart by every eye; the PC's do not,
// which is what the palette is for (and shows that the measure can fail).
TEST(Palettes, HighContrastKeepsEveryTwoColoursApartForEveryEye) {
    for (const vision& v : visions) {
        const closest c = closestpair(highcontrastpalette, v.m);
        EXPECT_GE(c.delta, 12.0) << v.name << ": colours " << c.i << " and " << c.j;
    }
    EXPECT_LT(closestpair(palette, visions[1].m).delta, 7.0);
    EXPECT_LT(closestpair(palette, visions[3].m).delta, 12.0);
}

// The background stays black and the paddle white; what moves or is read on black (the balls,
// the laser's shot, the score and the help line's words) stays well off it for every eye.
TEST(Palettes, BlackStaysBlackAndWhatIsSeenOnItStandsOut) {
    EXPECT_EQ(highcontrastpalette[colour::black], 0x000000u);
    EXPECT_EQ(highcontrastpalette[colour::white], 0xFFFFFFu);
    const std::size_t onblack[] = {colour::magenta,    colour::lightcyan, colour::darkgrey,
                                   colour::lightblue,  colour::lightred,  colour::yellow,
                                   colour::lightgreen, colour::white};
    for (const vision& v : visions)
        for (const std::size_t c : onblack)
            EXPECT_GE(apart(seen(highcontrastpalette[c], v.m), seen(0, v.m)), 30.0)
                << v.name << ": colour " << c;
    EXPECT_EQ(&palettecolours(palettekind::original), &palette);
    EXPECT_EQ(&palettecolours(palettekind::highcontrast), &highcontrastpalette);
}

} // namespace
} // namespace pw
