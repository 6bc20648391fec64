// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hosts/common/keymap.h"

namespace pw {
namespace {

// Runs parsekeymap on each row and checks either the pairs, in the order written, or the error
// text. The rows also pin what a comma does: one at the very end is dropped, but two in a row
// leave an empty pair, which is a fault.
TEST(KeyMap, PairsOfNameAndCode) {
    struct row {
        const char* text;
        std::vector<std::pair<std::string, int>> want; // empty: a fault
        // An empty string marks a row that must parse. Otherwise it is only a piece the error must
        // contain, so a row may quote a few words of the message.
        const char* says;
    };
    // A single character stands for its own code, so "a=5" gives 53, while "b=05" has two
    // characters and is read as the number 5.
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
            // This stops the test on a size mismatch, since the loop below indexes want by got's
            // size.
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
