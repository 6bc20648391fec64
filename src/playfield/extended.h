// SPDX-License-Identifier: MIT
#pragma once
#include <bit>
#include <cstdint>
#include <utility>

#include "playfield/u128.h"

namespace pw {

// A number in the x87's extended precision: (negative ? -1 : 1) x significand x 2^exponent,
// the significand's top bit set unless the number is 0. The original's floating-point unit
// carried the probe rings' products and sums in this format and truncated them toward zero;
// long double is that format only on x86, so the game does the same arithmetic here in
// integers, and every target gives the very integers the original gave.
struct extended {
    bool negative = false;
    uint64_t significand = 0;
    int exponent = 0;

    constexpr bool operator==(const extended&) const = default;
};

namespace x87 {

// m x 2^e, exactly, with m below 2^127, rounded to 64 significant bits: to the nearest, ties to
// the even significand, as the x87 rounds by default.
constexpr extended rounded(bool negative, u128 m, int e) {
    if (m == u128{}) return {};
    const int top = m.toplog2();
    if (top <= 63) return {negative, m.lo << (63 - top), e - (63 - top)};
    int drop = top - 63;
    u128 kept = m >> drop;
    const u128 rest = m - (kept << drop);
    const u128 half = u128{1} << (drop - 1);
    if (rest > half || (rest == half && (kept.lo & 1) != 0)) kept = kept + 1;
    if (kept.hi != 0) { // rounded up to 2^64
        kept = kept >> 1;
        ++drop;
    }
    return {negative, kept.lo, e + drop};
}

} // namespace x87

// An integer, which extended precision holds exactly.
constexpr extended toextended(int v) {
    if (v == 0) return {};
    const auto mag = static_cast<uint64_t>(v < 0 ? -static_cast<int64_t>(v) : v);
    const int shift = std::countl_zero(mag);
    return {v < 0, mag << shift, -shift};
}

// The product of a and a whole number, rounded as the x87 rounds it.
constexpr extended times(const extended& a, int16_t r) {
    const auto mag = static_cast<uint32_t>(r < 0 ? -r : r);
    return x87::rounded(a.negative != (r < 0), u128::product(a.significand, mag), a.exponent);
}

// The sum a + b, rounded as the x87 rounds it. Both are laid into 127 bits with a's significand
// at the top; b's bits that fall below are kept as one sticky bit, far under the place where
// the sum is rounded, so the rounding sees whether anything was there and nothing else.
constexpr extended plus(extended a, extended b) {
    if (a.significand == 0) return b;
    if (b.significand == 0) return a;
    if (a.exponent < b.exponent) std::swap(a, b);
    constexpr int room = 62;
    const u128 big = u128{a.significand} << room;
    const int apart = a.exponent - b.exponent;
    const u128 b0 = u128{b.significand} << room;
    u128 small = 1; // b lies wholly below: only its sticky bit is left
    if (apart < 127) {
        small = b0 >> apart;
        if ((small << apart) != b0) small = small | 1;
    }
    const int e = a.exponent - room;
    if (a.negative == b.negative) return x87::rounded(a.negative, big + small, e);
    if (big >= small) return x87::rounded(a.negative, big - small, e);
    return x87::rounded(b.negative, small - big, e);
}

// The whole number toward zero from x, as the x87 stores a value into an integer with
// truncation. x must lie below 2^63 in magnitude, so that its exponent is negative.
constexpr int64_t truncated(const extended& x) {
    if (x.significand == 0 || x.exponent <= -64) return 0;
    const auto mag = static_cast<int64_t>(x.significand >> -x.exponent);
    return x.negative ? -mag : mag;
}

// Whether x has a fraction below its units.
constexpr bool hasfraction(const extended& x) {
    if (x.exponent >= 0 || x.significand == 0) return false;
    if (x.exponent <= -64) return true;
    return (x.significand & ((uint64_t{1} << -x.exponent) - 1)) != 0;
}

} // namespace pw
