// SPDX-License-Identifier: MIT
#pragma once
#include <bit>
#include <compare>
#include <cstdint>

namespace pw {

// An unsigned 128-bit integer of two 64-bit halves, with just what the extended-precision
// arithmetic needs. unsigned __int128 would do on 64-bit GCC and Clang, but 32-bit targets and
// MSVC have no such type, and the rings must give the same points everywhere.
struct u128 {
    uint64_t hi = 0, lo = 0;

    constexpr u128() = default;
    constexpr u128(uint64_t low) : lo(low) {} // implicit: a widening, as between built-in types
    constexpr u128(uint64_t high, uint64_t low) : hi(high), lo(low) {}

    constexpr auto operator<=>(const u128&) const = default;

    // n from 0 to 127.
    constexpr u128 operator<<(int n) const {
        if (n == 0) return *this;
        if (n < 64) return {hi << n | lo >> (64 - n), lo << n};
        return {lo << (n - 64), 0};
    }
    constexpr u128 operator>>(int n) const {
        if (n == 0) return *this;
        if (n < 64) return {hi >> n, lo >> n | hi << (64 - n)};
        return {0, hi >> (n - 64)};
    }
    constexpr u128 operator+(const u128& b) const {
        const uint64_t low = lo + b.lo;
        return {hi + b.hi + (low < lo ? 1u : 0u), low};
    }
    constexpr u128 operator-(const u128& b) const {
        return {hi - b.hi - (lo < b.lo ? 1u : 0u), lo - b.lo};
    }
    constexpr u128 operator|(const u128& b) const { return {hi | b.hi, lo | b.lo}; }

    // a x b, exactly, for b below 2^32.
    static constexpr u128 product(uint64_t a, uint32_t b) {
        const uint64_t low = (a & 0xffffffffu) * b, high = (a >> 32) * b;
        return u128{high >> 32, high << 32} + u128{low};
    }

    // The place of the highest bit set; the number must not be 0.
    constexpr int toplog2() const {
        return hi != 0 ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(lo);
    }
};

} // namespace pw
