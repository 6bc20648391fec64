// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/demo.h"

namespace pw {
namespace {

const std::string head = "pixelwall-demo 1\n";

TEST(DemoReader, ReadsAHandWrittenDemo) {
    // Covers the freedom a hand-written file has: a carriage return before the newline, blank
    // lines, comments alone or behind a record, tabs between fields and spaces before them. Inside
    // quotes a # is a key and does not start a comment, and ''' is the apostrophe itself.
    const std::string text = "pixelwall-demo 1   # made by hand\r\n"
                             "\n"
                             "# the walls of seed 4711\n"
                             "seed\t4711\n"
                             "key 1 'l'\n"
                             "   key 40 'k'   # fire\n"
                             "key 40 107\n"
                             "key 41 '#'\n"
                             "key 41 '''\n"
                             "key 90 0\n"
                             "key 90 255\n"
                             "end 90\n"
                             "# nothing but comments after the end\n";
    demo d;
    demoerror e;
    ASSERT_TRUE(parsedemo(text, d, e)) << e.line << ": " << e.what;
    EXPECT_EQ(d.seed, 4711);
    EXPECT_EQ(d.lastframe, 90u);
    // 107 is the code of k, so both spellings at frame 40 give the same entry. Repeated keys are
    // kept, in the order of the file.
    const std::vector<std::pair<uint64_t, int>> expected = {
        {1, 'l'}, {40, 'k'}, {40, 'k'}, {41, '#'}, {41, '\''}, {90, 0}, {90, 255}};
    ASSERT_EQ(d.keys.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.keys[i].frame, expected[i].first) << i;
        EXPECT_EQ(d.keys[i].key, expected[i].second) << i;
    }
}

TEST(DemoReader, AcceptsTheLimitsThemselves) {
    demo d;
    demoerror e;
    // The newline is not counted: the # and demomaxline - 1 letters make a line of exactly the
    // permitted length.
    const std::string longest = "#" + std::string(demomaxline - 1, 'x') + "\n";
    EXPECT_TRUE(parsedemo(head + longest + "seed 65535\nend 1\n", d, e)) << e.what;
    EXPECT_TRUE(parsedemo(head + "seed 0\nkey 1000000000 1\nend 1000000000\n", d, e)) << e.what;
    // The text above spells the frame in digits, so this also ties demomaxframe to 1000000000.
    EXPECT_EQ(d.lastframe, demomaxframe);
    EXPECT_TRUE(parsedemo(head + "seed 0\nend 1", d, e)) << "no newline at the end";

    std::string biggest = head + "seed 1\nend 1\n";
    // 100 bytes in all: the #, 98 dots and the newline.
    const std::string comment = "#" + std::string(98, '.') + "\n";
    while (biggest.size() + comment.size() <= demomaxbytes) biggest += comment;
    // Fewer than 100 bytes are still free here, and blank lines fill them to the exact limit.
    biggest += std::string(demomaxbytes - biggest.size(), '\n');
    ASSERT_EQ(biggest.size(), demomaxbytes);
    EXPECT_TRUE(parsedemo(biggest, d, e)) << e.what;
    // A single blank line more turns the same text from accepted to refused, so the limit itself
    // is still allowed.
    biggest += "\n";
    ASSERT_FALSE(parsedemo(biggest, d, e));
    EXPECT_NE(e.what.find("larger than 16 MiB"), std::string::npos) << e.what;
}

// A recording cut short (the run killed) has no end line: it plays to its last key. A mark
// that an editor put before the first line is no part of the text.
TEST(DemoReader, ReadsACutRecordingAndSkipsAByteOrderMark) {
    struct goodfile {
        const char* name;
        std::string text;
        // The frame of the end line or, in a cut demo, that of its last key; 1 if it has no key
        // either.
        uint64_t lastframe;
        bool cut;
    };
    // The three bytes in front of two of the texts are the UTF-8 byte order mark. Skipping it must
    // not change whether a demo counts as cut.
    const goodfile table[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + head + "seed 3\nend 4\n", 4, false},
        {"cut after its keys", head + "seed 1\nkey 3 'j'\nkey 7 'k'\n", 7, true},
        {"cut before any key", head + "seed 1\n", 1, true},
        {"cut, with a mark", "\xEF\xBB\xBF" + head + "seed 1\nkey 2 'j'\n", 2, true},
    };
    for (const goodfile& g : table) {
        // Made anew for each row, so that a value left by the row before cannot pass for this
        // one's.
        demo d;
        demoerror e;
        ASSERT_TRUE(parsedemo(g.text, d, e)) << g.name << ": " << e.line << ": " << e.what;
        EXPECT_EQ(d.lastframe, g.lastframe) << g.name;
        EXPECT_EQ(d.cut, g.cut) << g.name;
    }
    demo d;
    demoerror e;
    EXPECT_FALSE(parsedemo(head + "\xEF\xBB\xBF" + "seed 1\nend 1\n", d, e))
        << "a mark anywhere but at the start is text";
}

TEST(DemoReader, NamesTheLineAndTheFaultOfEveryBadFile) {
    struct badfile {
        const char* name;
        std::string text;
        // Counted from 1, even for an empty text. In the "too large" row, 24 bytes with two
        // newlines come before the blank lines, so the permitted bytes hold demomaxbytes - 24 + 2
        // newlines, and the first byte too many is on line demomaxbytes - 21.
        uint64_t line;
        const char* says;
    };
    // The NUL is added as a char, because a literal with one inside would be cut off there when
    // made into a string. The parser has to refuse the field, not stop at the NUL and read a seed
    // of 1.
    const std::string nonul = std::string("seed 1") + '\0' + "\nend 1\n";
    // The header has to be the very first line, so even a comment above it is an error. Numbers
    // out of range are refused and not wrapped round: 65536 must not become seed 0. A byte outside
    // ASCII is shown as ? in the message.
    const badfile table[] = {
        {"empty", "", 1, "not a pixelwall demo"},
        {"other format", "brickgame-demo 1\nseed 1\nend 1\n", 1, "not a pixelwall demo"},
        {"no version", "pixelwall-demo\nseed 1\nend 1\n", 1, "not a pixelwall demo"},
        {"version not a number", "pixelwall-demo one\n", 1, "not a pixelwall demo"},
        {"header not first", "# hello\npixelwall-demo 1\n", 1, "not a pixelwall demo"},
        {"unknown version", "pixelwall-demo 2\nseed 1\nend 1\n", 1, "unknown demo version 2"},
        {"no seed", head + "end 5\n", 2, "the end line before the seed line"},
        {"seed missing at the end", head + "# nothing\n", 2, "no seed line"},
        {"second seed", head + "seed 1\nseed 2\nend 1\n", 3, "a second seed line"},
        {"seed too large", head + "seed 65536\nend 1\n", 2, "'seed' takes one whole number"},
        {"seed negative", head + "seed -1\nend 1\n", 2, "'seed' takes one whole number"},
        {"seed with a NUL", head + nonul, 2, "'seed' takes one whole number"},
        {"seed with two values", head + "seed 1 2\nend 1\n", 2, "'seed' takes one whole number"},
        {"key before seed", head + "key 1 'l'\nseed 1\nend 1\n", 2, "a key before the seed line"},
        {"key frame 0", head + "seed 1\nkey 0 'l'\nend 1\n", 3, "frame '0' is not a whole number"},
        {"key frame too far", head + "seed 1\nkey 1000000001 'l'\nend 1000000001\n", 3,
         "from 1 to 1000000000"},
        {"key frame overflows", head + "seed 1\nkey 99999999999999999999999 1\n", 3,
         "is not a whole number"},
        {"key frame signed", head + "seed 1\nkey +5 1\n", 3, "is not a whole number"},
        {"keys out of order", head + "seed 1\nkey 5 'j'\nkey 3 'l'\nend 9\n", 4,
         "frame 3 comes after frame 5"},
        {"key code too large", head + "seed 1\nkey 1 256\nend 1\n", 3, "key '256' is not a code"},
        {"key two characters", head + "seed 1\nkey 1 'ab'\nend 1\n", 3, "key ''ab'' is not"},
        {"key non-ASCII", head + "seed 1\nkey 1 '\xe9'\nend 1\n", 3, "key ''?'' is not"},
        {"key a bare letter", head + "seed 1\nkey 1 l\nend 1\n", 3, "key 'l' is not"},
        {"key without its key", head + "seed 1\nkey 1\nend 1\n", 3, "'key' takes a frame and"},
        {"key with too much", head + "seed 1\nkey 1 2 3\nend 1\n", 3, "'key' takes a frame and"},
        {"end frame 0", head + "seed 1\nend 0\n", 3, "frame '0' is not"},
        {"end before a key", head + "seed 1\nkey 9 'j'\nend 8\n", 4,
         "the last frame 8 comes before a key at frame 9"},
        {"end twice", head + "seed 1\nend 4\nend 5\n", 4, "a record after the end line"},
        {"key after end", head + "seed 1\nend 4\nkey 4 'q'\n", 4, "a record after the end line"},
        {"unknown record", head + "seed 1\nkee 1 2\nend 1\n", 3, "unknown record 'kee'"},
        {"long line", head + "seed 1\n#" + std::string(demomaxline, '-') + "\nend 1\n", 3,
         "longer than 1000 characters"},
        {"too large", head + "seed 1\n" + std::string(demomaxbytes, '\n'), demomaxbytes - 21,
         "larger than 16 MiB"},
    };
    for (const badfile& b : table) {
        demo d;
        demoerror e;
        ASSERT_FALSE(parsedemo(b.text, d, e)) << b.name;
        EXPECT_EQ(e.line, b.line) << b.name << ": " << e.what;
        EXPECT_NE(e.what.find(b.says), std::string::npos) << b.name << ": " << e.what;
        // Some messages quote the text at fault, and none may carry a newline along, since the
        // program reports a bad demo in a single line.
        EXPECT_EQ(e.what.find('\n'), std::string::npos) << b.name << ": one line only";
    }
}

TEST(DemoFormat, EveryKeyCodeSurvivesWritingAndReading) {
    demo d;
    d.seed = 65535;
    // Seven keys share a frame, from frame 1 for codes 0 to 6 up to frame 37 for 252 to 255, so
    // order within a frame is tested as well.
    for (int k = 0; k < 256; ++k)
        d.keys.push_back({static_cast<uint64_t>(k / 7 + 1), static_cast<uint8_t>(k)});
    // Well past the last key at frame 37, so the value can come back only through the end line.
    d.lastframe = 999;
    const std::string text = formatdemo(d);
    demo back;
    demoerror e;
    ASSERT_TRUE(parsedemo(text, back, e)) << e.line << ": " << e.what;
    EXPECT_EQ(back.seed, d.seed);
    EXPECT_EQ(back.lastframe, d.lastframe);
    ASSERT_EQ(back.keys.size(), d.keys.size());
    for (size_t i = 0; i < d.keys.size(); ++i) {
        EXPECT_EQ(back.keys[i].frame, d.keys[i].frame);
        EXPECT_EQ(back.keys[i].key, d.keys[i].key);
    }
    // Printable keys are written as themselves, so that a person can read the demo.
    EXPECT_NE(text.find("key 16 'j'\n"), std::string::npos);
    // The frames follow from k / 7 + 1: j is 106 and falls in frame 16, the space is 32 and falls
    // in frame 5. The space is written as its code, not in quotes.
    EXPECT_NE(text.find("key 5 32\n"), std::string::npos);
}

using DemoFile = test::tempdirtest;

TEST_F(DemoFile, MessageNamesFileLineAndFault) {
    const std::string path = dir + "/bad.demo";
    std::ofstream(path) << head << "seed 12\nkey 4 'j'\nkey 2 'l'\nend 9\n";
    demo d;
    std::string message;
    ASSERT_FALSE(readdemo(path, d, message));
    EXPECT_EQ(message, path + ":4: frame 2 comes after frame 4: keys go in frame order");

    ASSERT_FALSE(readdemo(dir + "/missing.demo", d, message));
    EXPECT_NE(message.find("cannot read demo '" + dir + "/missing.demo'"), std::string::npos);
}

TEST_F(DemoFile, AHugeFileIsRefusedWithoutReadingItAll) {
    // A sparse file of 4 GiB: reading it whole would take long and a lot of memory.
    const std::string path = dir + "/huge.demo";
    std::ofstream(path) << head;
    // truncate lengthens the file with zero bytes. The 4 has to be an off_t before the shift, as 4
    // << 30 does not fit in a 32-bit int.
    ASSERT_EQ(truncate(path.c_str(), off_t{4} << 30), 0);
    demo d;
    std::string message;
    ASSERT_FALSE(readdemo(path, d, message));
    EXPECT_NE(message.find(":2: the file is larger than 16 MiB"), std::string::npos) << message;
}

} // namespace
} // namespace pw
