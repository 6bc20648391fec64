// SPDX-License-Identifier: MIT
#pragma once
// The oracle for the probe rings: their arithmetic done by the x87 itself, as the original's
// floating-point unit did it. Only on x86-64 is long double the x87's extended format (with
// glibc's cosl and sinl behind std::cos and std::sin), so only there is this the oracle; on
// other targets PIXELWALL_X87_ORACLE is not defined and the comparisons with it are left out.
#if defined(__x86_64__)
#define PIXELWALL_X87_ORACLE 1

#include <array>
#include <cmath>
#include <cstdint>

#include "playfield/extended.h"

namespace pw::oracle {

// The probe angles as the original sums them: the quotient in extended precision, each sum
// stored as a double.
inline std::array<double, 12> angles(double fullcirclerad) {
    const long double step = static_cast<long double>(fullcirclerad) / 12.0L;
    std::array<double, 12> out{};
    double a = 0;
    for (double& angle : out) {
        angle = a;
        a = static_cast<double>(a + step);
    }
    return out;
}

enum class axis { x, y };

// The cosine (axis x) or sine (axis y) of an angle in extended precision.
inline long double trig(double angle, axis a) {
    const long double t = angle;
    return a == axis::x ? std::cos(t) : std::sin(t);
}

// The oracle: one coordinate of a ring point, centre + r x trig(angle), product and sum
// rounded in extended precision, before the truncation toward zero that gives the point.
inline long double coordinate(int centre, int16_t r, double angle, axis a) {
    return static_cast<long double>(centre) + trig(angle, a) * r;
}

// The bits of an extended-precision value.
inline extended bitsof(long double v) {
    if (v == 0) return {};
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e); // in [0.5, 1)
    return {v < 0, static_cast<uint64_t>(std::ldexp(m, 64)), e - 64};
}

} // namespace pw::oracle

#endif
