// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keyscript.h"
#include "app/options.h"

namespace pw {
namespace {

// Hands argument lists and key scripts straight to the parsers, without starting a process, and
// compares the resulting values or error text. The option tests go through parse, which puts a
// program name before the arguments as main would get them. The key script tests call
// parsekeyscript themselves, and one passes its result on to keyfeed to see in which frame each
// key comes out.
parsed parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"pixelwall"};
    // The loop must take each string by reference: the pointers lead into args, which lives until
    // parseoptions has returned, while a copy would be gone after its turn.
    for (auto& a : args) argv.push_back(a.c_str());
    // The count includes the program's name. Unlike main's argv, this one has no null pointer
    // after the last argument.
    return parseoptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, NoneMeansTheOriginalGame) {
    const auto p = parse({});
    EXPECT_TRUE(p.error.empty());
    // No seed is an empty optional, not 0, so it can be told from a seed of 0. For frames 0 can
    // serve as "not given", since --frames 0 is refused.
    EXPECT_FALSE(p.opt.seed.has_value());
    EXPECT_FALSE(p.opt.headless);
    EXPECT_EQ(p.opt.frames, 0u);
    EXPECT_EQ(p.opt.volume, 50);
}

TEST(Options, GoodValuesInBothSpellings) {
    // 65535 and 0 are the ends of the ranges for the seed and the volume, so this also shows that
    // both ends are accepted.
    const auto p = parse({"--seed", "65535", "--headless", "--frames=3", "--trace", "t.jsonl",
                          "--screenshot=s.png", "--keys", "2:lk 1:j", "--volume=0"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(*p.opt.seed, 65535);
    EXPECT_TRUE(p.opt.headless);
    EXPECT_EQ(p.opt.frames, 3u);
    EXPECT_EQ(p.opt.trace, "t.jsonl");
    EXPECT_EQ(p.opt.screenshot, "s.png");
    EXPECT_EQ(p.opt.volume, 0);
    // "2:lk 1:j" makes three entries, one for each key, sorted by frame: j in frame 1, then l and
    // k in frame 2.
    ASSERT_EQ(p.opt.keys.size(), 3u);
    EXPECT_EQ(p.opt.keys[0].frame, 1u);
    EXPECT_EQ(p.opt.keys[0].key, 'j');
    EXPECT_EQ(p.opt.keys[2].key, 'k');
}

// The keys of many --keys options are put in frame order once, after the last; keys of one
// frame keep the order of the options they came in. -h is --help.
TEST(Options, KeysOfManyOptionsAndTheShortHelp) {
    // Frame 1 gets b and then c from the next option, frame 3 gets e, and frame 5 gets a before d,
    // so the sort must be stable.
    const auto p = parse({"--keys", "5:a 1:b", "--keys", "1:c", "--keys", "5:d 3:e"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    std::string got;
    for (const auto& k : p.opt.keys) got += std::to_string(k.frame) + static_cast<char>(k.key);
    EXPECT_EQ(got, "1b1c3e5a5d");
    EXPECT_TRUE(parse({"-h"}).opt.help);
    EXPECT_NE(usage().find("  -h, --help "), std::string::npos);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
    struct bad {
        std::vector<std::string> args;
        std::string says;
    };
    const bad cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "70000"}, "0 to 65535"},
        {{"--seed", "-1"}, "0 to 65535"},
        {{"--seed", "12a"}, "0 to 65535"},
        {{"--frames", "0"}, "from 1 to 1000000000000"},
        {{"--frames", "ten"}, "from 1 to 1000000000000"},
        {{"--frames", "1000000000001"}, "from 1 to 1000000000000"},
        {{"--trace", "--headless"}, "--trace needs a value, not the option '--headless'"},
        {{"--headless"}, "--headless needs --frames"},
        {{"--keys", "0:l"}, "frame number of 1 or more"},
        {{"--keys", "5"}, "is not FRAME:KEYS"},
        {{"--keys", ":l"}, "is not FRAME:KEYS"},
        {{"--keys", "3:"}, "has no keys"},
        {{"--keys", "3:\\x4"}, "\\xHH"},
        {{"--keys", "3:\\q"}, "\\xHH"},
        {{"--keys", "99999999999999999999999:l"}, "has a frame number too large"},
        {{"--trace="}, "needs a file name"},
        {{"--headless=yes", "--frames", "1"}, "takes no value"},
        {{"--volume", "101"}, "from 0 to 100"},
        {{"--volume", "-1"}, "from 0 to 100"},
    };
    for (const auto& c : cases) {
        const auto p = parse(c.args);
        // says is looked for anywhere in the error. A bad command line that is accepted fails here
        // too, as nothing is found in an empty error.
        EXPECT_NE(p.error.find(c.says), std::string::npos)
            << c.args[0] << ": got '" << p.error << "'";
    }
}

TEST(KeyScript, EscapesAndOrder) {
    std::vector<scriptedkey> keys;
    std::string error;
    ASSERT_TRUE(parsekeyscript("90:\\x20 1:l\\\\ 40:k\\xFFq  1:a", keys, error)) << error;
    // The later 1:a joins frame 1 behind l and the backslash. 0xff is compared as 255, so a key
    // that went through a signed char would not match.
    const std::vector<std::pair<uint64_t, int>> want = {{1, 'l'},   {1, '\\'}, {1, 'a'}, {40, 'k'},
                                                        {40, 0xff}, {40, 'q'}, {90, ' '}};
    ASSERT_EQ(keys.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(keys[i].frame, want[i].first) << i;
        EXPECT_EQ(keys[i].key, want[i].second) << i;
    }
}

TEST(KeyScript, FeedTypesEachFramesKeysOnce) {
    std::vector<scriptedkey> keys;
    std::string error;
    ASSERT_TRUE(parsekeyscript("2:ab 5:c", keys, error));
    keyfeed feed(keys);
    std::string typed;
    for (uint64_t f = 1; f <= 6; ++f) {
        feed.typefor(f, [&](uint8_t k) { typed += static_cast<char>(k); });
        // The bar closes a frame, so the string shows when each key was typed: nothing in frame 1,
        // ab in frame 2, c in frame 5, and nothing again in frame 6.
        typed += '|';
    }
    EXPECT_EQ(typed, "|ab|||c||");
}

} // namespace
} // namespace pw

namespace pw {
namespace {

TEST(Options, EveryHelpLineFitsEightyColumns) {
    const std::string text = usage();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // The limit is 79, which leaves the last of the eighty columns free.
        EXPECT_LE(line.size(), 79u) << line;
        // If the text ends without a newline, end is npos and end + 1 would wrap to 0, starting
        // the loop over for ever; going to text.size() ends it.
        start = end == std::string::npos ? text.size() : end + 1;
    }
}

} // namespace
} // namespace pw
