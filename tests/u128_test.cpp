// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "playfield/u128.h"

namespace pw {
namespace {

// Carries and borrows across the halves, shifts across and past them, the widest product.
TEST(U128, CarriesBorrowsShiftsAndProducts) {
    constexpr uint64_t ones = ~uint64_t{0};
    EXPECT_EQ(u128(0, ones) + 1, u128(1, 0));
    EXPECT_EQ(u128(1, 0) - 1, u128(0, ones));
    EXPECT_EQ(u128(0, ones) << 1, u128(1, ones - 1));
    EXPECT_EQ(u128(0, 1) << 127, u128(uint64_t{1} << 63, 0));
    EXPECT_EQ(u128(0, 1) << 64, u128(1, 0));
    EXPECT_EQ(u128(3, 0) >> 1, u128(1, uint64_t{1} << 63));
    EXPECT_EQ(u128(uint64_t{1} << 63, 0) >> 127, u128(0, 1));
    EXPECT_EQ(u128(5, 7) >> 0, u128(5, 7));
    EXPECT_EQ(u128::product(ones, ~uint32_t{0}), u128(~uint32_t{0} - 1u, ones - ~uint32_t{0} + 1));
    EXPECT_LT(u128(0, ones), u128(1, 0));
    EXPECT_EQ(u128(0, 1).toplog2(), 0);
    EXPECT_EQ(u128(1, 0).toplog2(), 64);
}

#ifdef __SIZEOF_INT128__
// Where the compiler has a 128-bit type, every operation agrees with it on random numbers.
TEST(U128, AgreesWithTheCompilersOwn) {
    __extension__ using native = unsigned __int128;
    const auto wide = [](native v) { return u128(uint64_t(v >> 64), uint64_t(v)); };
    std::mt19937_64 rnd(4711);
    for (int i = 0; i < 100000; ++i) {
        const native a = native{rnd()} << 64 | rnd(), b = native{rnd()} << 64 | rnd();
        const int n = static_cast<int>(rnd() % 128);
        const auto m = static_cast<uint32_t>(rnd());
        ASSERT_EQ(wide(a) + wide(b), wide(a + b)) << i;
        ASSERT_EQ(wide(a) - wide(b), wide(a - b)) << i;
        ASSERT_EQ(wide(a) << n, wide(a << n)) << i;
        ASSERT_EQ(wide(a) >> n, wide(a >> n)) << i;
        ASSERT_EQ(wide(a) < wide(b), a < b) << i;
        ASSERT_EQ(u128::product(uint64_t(a), m), wide(native{uint64_t(a)} * m)) << i;
    }
}
#endif

} // namespace
} // namespace pw
