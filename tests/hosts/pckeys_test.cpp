// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/pckeys.h"
#include "hosts/pccodesof.h"

namespace pw {
namespace {

using test::none;
using test::one;
using test::two;

TEST(Text, GivesTheCharacterCodeOfThePc) {
    struct row {
        const char* text;
        pccodes want;
        std::size_t used;
    };
    const row table[] = {
        {"q", one('q'), 1},
        {"Q", one('Q'), 1}, // upper case stays upper case, and acts as any other key
        {" ", one(32), 1},
        {"~", one(126), 1},
        {"\xc3\xa9", one(130), 2},   // e acute
        {"\xc3\x87", one(128), 2},   // C cedilla
        {"\xc2\xbb", one(175), 2},   // right guillemet
        {"\xc3\x9f", one(225), 2},   // sharp s
        {"\xc2\xb0", one(248), 2},   // degree sign
        {"\xe2\x82\xac", none(), 3}, // the euro came after the PC's character set
        {"\xf0\x9f\x99\x82", none(), 4},
        {"\x7f", none(), 1},
        {"\xff", none(), 1}, // malformed: skipped one byte at a time
        {"\xc3(", none(), 1},
    };
    for (const row& r : table) {
        std::size_t used = 0;
        const pccodes got = textcodes(r.text, used);
        EXPECT_EQ(got, r.want) << r.text;
        EXPECT_EQ(used, r.used) << r.text;
    }
}

TEST(Text, ALongTextGivesEveryCharacterInOrder) {
    const char* text = "l\xc3\xa9k";
    std::vector<int> codes;
    while (*text) {
        std::size_t used = 0;
        const pccodes c = textcodes(text, used);
        for (uint8_t i = 0; i < c.count; ++i) codes.push_back(c.codes[i]);
        text += used;
    }
    EXPECT_EQ(codes, (std::vector<int>{'l', 130, 'k'}));
}

} // namespace
} // namespace pw
