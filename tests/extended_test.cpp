// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "playfield/extended.h"
#include "support/x87oracle.h"

namespace pw {

// Lets a failed comparison show the exact bits: one prints as +0x8000000000000000p-63. It stands
// in pw and not in the unnamed namespace below, so that lookup by argument type finds it from
// within GoogleTest. The stream is put back to decimal before the exponent.
std::ostream& operator<<(std::ostream& o, const extended& e) {
    return o << (e.negative ? "-" : "+") << std::hex << "0x" << e.significand << std::dec << "p"
             << e.exponent;
}

namespace {

// The value is significand times 2 to the exponent, here 2^63 * 2^-63. The top bit of the
// significand is set, as it is in the other nonzero numbers of these tables.
constexpr extended one{false, 0x8000000000000000u, -63};

// The cases where rounding to 64 bits decides something: ties to the even significand either
// way, a round up that carries into a new binade, a sign, a number wholly below the other's
// last bit, a tie broken only by bits far below it, a cancellation to 0, and an integer plus a
// ring product that rounds to a whole number. The expected values were worked out with exact
// fractions.
struct productcase {
    const char* what;
    extended a;
    int16_t r;
    extended want;
};
// Take the second row: 0x8000000000000001 * 3 = 0x18000000000000003 needs 65 bits. Dropping one
// bit leaves 0xc000000000000001 and exactly a half, and as that is odd it goes up to ...02, with
// the exponent one higher. In the binade row the product is 2^66 - 1; rounding up carries out of
// 64 bits, so the exponent rises by three, from -63 to -60.
constexpr productcase products[] = {
    {"below half: down", {false, 0xffffffffffffffffu, -64}, 3, {false, 0xbfffffffffffffffu, -62}},
    {"tie, odd: up", {false, 0x8000000000000001u, -63}, 3, {false, 0xc000000000000002u, -62}},
    {"tie, even: stays", {false, 0x8000000000000003u, -63}, 3, {false, 0xc000000000000004u, -62}},
    {"up into the next binade",
     {false, 0x9249249249249249u, -63},
     7,
     {false, one.significand, -60}},
    {"two signs", {true, 0x8000000000000001u, -63}, -3, {false, 0xc000000000000002u, -62}},
    {"times 0", {false, 0xdeadbeefcafef00du, -70}, 0, {}},
};

struct sumcase {
    const char* what;
    extended a, b;
    extended want;
};
// The unit of 1 is 2^-63, but just under 1 it is 2^-64, which is why the half units differ:
// exponent -127 gives 2^-64 when adding and -128 gives 2^-65 when subtracting. In the -192 row the
// second number is 119/256 of a result unit short of 1, less than half, so the sum rounds to
// exactly -191.
constexpr sumcase sums[] = {
    {"1 + half a unit: tie, stays even", one, {false, one.significand, -127}, one},
    {"tie, odd: up", one, {false, 0xc000000000000000u, -127}, {false, 0x8000000000000001u, -63}},
    {"a tiny negative wholly below", one, {true, one.significand, -263}, one},
    {"1 - half a unit of the number under 1: tie, to 1", one, {true, one.significand, -128}, one},
    {"1 - 3/4 of that unit: the number under 1",
     one,
     {true, 0xc000000000000000u, -128},
     {false, 0xffffffffffffffffu, -64}},
    {"just over a tie, by a bit that lies below all the others: up",
     one,
     {false, 0x8000000000000001u, -127},
     {false, 0x8000000000000001u, -63}},
    {"just under a tie, by a bit that lies below all the others: down",
     one,
     {true, 0x8000000000000001u, -128},
     {false, 0xffffffffffffffffu, -64}},
    {"the sign of the larger",
     {false, one.significand, -64},
     {true, 0xc000000000000000u, -62},
     {true, 0xa000000000000000u, -62}},
    {"equal and opposite: +0",
     {false, 0x8000000000000005u, -60},
     {true, 0x8000000000000005u, -60},
     {}},
    {"-192 plus a hair under 1 rounds to -191",
     {true, 0xc000000000000000u, -56},
     {false, 0xffffffffffffff89u, -64},
     {true, 0xbf00000000000000u, -56}},
    {"192 minus a hair",
     {false, 0xc000000000000000u, -56},
     {true, 0xf6b04e8d31319899u, -93},
     {false, 0xbffffffff84a7d8cu, -56}},
};

TEST(Extended, RoundsProductsAndSumsToNearestEven) {
    for (const productcase& c : products) {
        EXPECT_EQ(times(c.a, c.r), c.want) << c.what;
#ifdef PIXELWALL_X87_ORACLE
        // An x87 long double has a 64-bit significand, so this conversion loses nothing and the
        // processor multiplies the very same number.
        const long double a = std::ldexp(static_cast<long double>(c.a.significand), c.a.exponent);
        EXPECT_EQ(oracle::bitsof((c.a.negative ? -a : a) * c.r), c.want) << c.what << " (x87)";
#endif
    }
    for (const sumcase& c : sums) {
        EXPECT_EQ(plus(c.a, c.b), c.want) << c.what;
        // The sum must not depend on which operand is larger or comes first, down to the last bit
        // and the sign of a zero.
        EXPECT_EQ(plus(c.b, c.a), c.want) << c.what << ", the other way round";
#ifdef PIXELWALL_X87_ORACLE
        // The significand is unsigned, so the sign is applied after scaling.
        const auto value = [](const extended& e) {
            const long double m = std::ldexp(static_cast<long double>(e.significand), e.exponent);
            return e.negative ? -m : m;
        };
        EXPECT_EQ(oracle::bitsof(value(c.a) + value(c.b)), c.want) << c.what << " (x87)";
#endif
    }
}

// Truncation drops the fraction whatever the sign, so a number just over -192 gives -191, where
// rounding down would give -192. In the last row 0xa000000000000000 is 10 * 2^60, and times 2^-61
// that is 5.
TEST(Extended, IntegersAndTruncationTowardZero) {
    struct tcase {
        extended x;
        int64_t whole;
        // Tells a whole number from one that lost something in truncation; a tiny value gives 0
        // but still has a fraction.
        bool fraction;
    };
    const tcase cases[] = {
        {toextended(-32768), -32768, false},
        {toextended(32767), 32767, false},
        {toextended(0), 0, false},
        {{false, 0xffffffffffffffffu, -64}, 0, true},   // just under 1
        {{true, 0xbffffffff84a7d8cu, -56}, -191, true}, // just over -192
        {{true, 0xf6b04e8d31319899u, -93}, 0, true},    // a tiny negative
        {{false, one.significand, -200}, 0, true},      // far below any unit
        {{true, 0xa000000000000000u, -61}, -5, false},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(truncated(c.x), c.whole) << c.x;
        EXPECT_EQ(hasfraction(c.x), c.fraction) << c.x;
    }
    // The magnitude 32768 doesn't fit in an int16_t, so negating the argument in its own type
    // would go wrong. Here 2^63 * 2^-48 = 2^15.
    EXPECT_EQ(toextended(-32768), (extended{true, one.significand, -48}));
    // These two fix the normalised form, not just the value: 3 is 0xc000000000000000 * 2^-62, with
    // the top bit set.
    EXPECT_EQ(toextended(3), (extended{false, 0xc000000000000000u, -62}));
}

} // namespace
} // namespace pw
