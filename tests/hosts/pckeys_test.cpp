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

TEST(KeyMap, PairsOfNameAndCode) {
    struct row {
        const char* text;
        std::vector<std::pair<std::string, int>> want; // empty: a fault
        const char* says;
    };
    const row table[] = {
        {"Left=j,Right=l,Space=k,Up=k",
         {{"Left", 'j'}, {"Right", 'l'}, {"Space", 'k'}, {"Up", 'k'}},
         ""},
        {"arrows", {{"Left", 'j'}, {"Right", 'l'}, {"Up", 'k'}, {"Space", 'k'}}, ""},
        {"a=5,b=05,c=255,d=00", {{"a", '5'}, {"b", 5}, {"c", 255}, {"d", 0}}, ""},
        {"Keypad 4=j", {{"Keypad 4", 'j'}}, ""},
        {"==,,=x", {}, "not KEY=CODE"}, // "=" maps to ",", then an empty pair
        {"=j", {}, "'=j' is not KEY=CODE"},
        {"Left=", {}, "'Left=' is not KEY=CODE"},
        {"Left", {}, "'Left' is not KEY=CODE"},
        {"", {}, "an empty key map"},
        {"Left=j,", {{"Left", 'j'}}, ""},
        {"Left=j,,Right=l", {}, "'' is not KEY=CODE"},
        {"Left=256", {}, "'256' is neither one character nor a code from 0 to 255"},
        {"Left=jk", {}, "'jk' is neither"},
        {"Left=-1", {}, "neither"},
        {"Left=j,Left=l", {}, "'Left' is mapped twice"},
    };
    for (const row& r : table) {
        std::vector<mappedkey> got;
        std::string error;
        const bool ok = parsekeymap(r.text, got, error);
        if (std::string(r.says).empty()) {
            ASSERT_TRUE(ok) << r.text << ": " << error;
            ASSERT_EQ(got.size(), r.want.size()) << r.text;
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].name, r.want[i].first) << r.text;
                EXPECT_EQ(got[i].code, r.want[i].second) << r.text;
            }
        } else {
            EXPECT_FALSE(ok) << r.text;
            EXPECT_NE(error.find(r.says), std::string::npos) << r.text << ": " << error;
        }
    }
}

} // namespace
} // namespace pw
