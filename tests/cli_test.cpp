// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/game.h"
#include "hosts/common/palettes.h"
#include "platform/palette.h"
#include "playfield/wall.h"
#include "support/launch.h"
#include "support/pngread.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using test::readpng;
using test::runpixelwall;
using test::slurp;

// A final newline adds no empty element, so "a" with or without one counts as one line, and empty
// text gives none. A blank line in the middle does count.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

using HeadlessRun = test::tempdirtest;

TEST(CommandLine, HelpAndVersionSucceed) {
    const auto help = runpixelwall({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: pixelwall"), std::string::npos);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const auto version = runpixelwall({"--version"});
    EXPECT_EQ(version.status, 0);
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // that the output starts with this prefix.
    EXPECT_EQ(version.out.rfind("pixelwall ", 0), 0u);
}

TEST(CommandLine, BadUsageIsOneLinePointingToHelpWithStatusTwo) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--bogus"},
                                               {"--seed", "70000"},
                                               {"--keys", "0:l"},
                                               {"--keys", "5"},
                                               {"--headless"},
                                               {"--frames"},
                                               {"--headless", "--frames", "-4"}}) {
        const auto r = runpixelwall(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(CommandLine, WithoutADisplayAWindowCannotOpen) {
    const auto r =
        runpixelwall({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    // Status 1, not the 2 of bad usage: the arguments are valid here, and it is the opening of the
    // window that fails.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(CommandLine, UnwritableOutputFilesAreRefusedBeforePlay) {
    for (const auto& opt : {"--trace", "--screenshot"}) {
        // The parent directory does not exist, so the file cannot be created. That gets the same
        // status 2 as bad usage, and the message must name the path.
        const auto r = runpixelwall({"--headless", "--frames", "1", opt, "/nonexistent/dir/f"});
        EXPECT_EQ(r.status, 2) << opt;
        EXPECT_NE(r.err.find("/nonexistent/dir/f"), std::string::npos) << r.err;
    }
}

TEST_F(HeadlessRun, WritesOneTraceLinePerFrameWithItsKeysInOrder) {
    const auto trace = at("t.jsonl");
    const auto r = runpixelwall({"--headless", "--seed", "7", "--frames", "3", "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lines(slurp(trace));
    // The checks below index l[0] and l[2], so a wrong count has to end the test here.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].rfind("{\"frame\":1,\"outcome\":\"next\",\"keypress\":0,\"keybuf\":0,\"x\":", 0),
              0u);
    const char* keys[] = {"frame",   "outcome", "keypress", "keybuf", "x",      "cx",     "cy",
                          "cxd",     "cyd",     "score",    "dopple", "splitx", "splity", "splitxd",
                          "splityd", "ms",      "mx",       "my",     "nblocks"};
    size_t pos = 0;
    for (const char* k : keys) {
        std::string quoted = "\"";
        quoted.append(k).append("\":");
        // The search starts where the previous key was found, so a key that comes too early in the
        // line is missed and fails the test. The opening quote in the pattern keeps x from
        // matching inside cx or mx. Within the loop this variable hides the fixture's at().
        const auto at = l[2].find(quoted, pos);
        ASSERT_NE(at, std::string::npos) << k;
        pos = at;
    }
    EXPECT_NE(l[2].find("\"frame\":3,"), std::string::npos);
    // 36 is the full wall, six rows of six bricks, and the closing brace pins nblocks as the last
    // key of the line.
    EXPECT_NE(l[2].find("\"nblocks\":36}"), std::string::npos);
}

TEST_F(HeadlessRun, QuitsAfterTheFrameThatReadsQ) {
    const auto trace = at("t.jsonl");
    const auto r =
        runpixelwall({"--headless", "--frames", "50", "--keys", "2:x 4:q", "--trace", trace});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lines(slurp(trace));
    // Of the 50 frames asked for, four are traced: the frame that reads q still writes its line,
    // and none follows. Frame n is l[n - 1], so l[1] holds the x (code 120) and l[3] the q (code
    // 113).
    ASSERT_EQ(l.size(), 4u);
    EXPECT_NE(l[1].find("\"keypress\":120,"), std::string::npos) << l[1];
    EXPECT_NE(l[3].find("\"outcome\":\"quit\",\"keypress\":113,"), std::string::npos) << l[3];
}

TEST_F(HeadlessRun, ScreenshotIsAnIndexedPngOfTheScreenAsShown) {
    const auto shot = at("s.png");
    const auto r =
        runpixelwall({"--headless", "--seed", "7", "--frames", "3", "--screenshot", shot});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto img = readpng(shot);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 480u);
    EXPECT_EQ(img.colortype, PNG_COLOR_TYPE_PALETTE);
    // Sixteen colours fit in 4 bits, so either depth can hold the indices. The palette may have
    // more entries than that; only the first 16 are compared.
    EXPECT_TRUE(img.bitdepth == 4 || img.bitdepth == 8);
    ASSERT_GE(img.palette.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(img.palette[i], palette[i]) << i;

    // The wall rows are exactly the wall that seed 7 builds.
    gamestate g;
    auto pf = std::make_unique<platform>();
    // buildwall takes one random number per brick, so the two walls agree only if the run also
    // draws nothing between seeding and building.
    pf->rnd.srand(7);
    buildwall(g, *pf);
    // Six rows of 24 pixels make 144. The indices run row by row, 640 to a row, so pixel (5, 2) is
    // entry 1285. The ball starts near the bottom and moves 5 pixels a frame, so three frames
    // without keys leave these rows untouched.
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < screenwidth; ++x)
            ASSERT_EQ(img.index[size_t(y) * 640 + size_t(x)], pf->scr.getpixel(x, y))
                << x << "," << y;
}

TEST_F(HeadlessRun, SameSeedAndKeysGiveTheSameTraceAndScreenshot) {
    std::string traces[2], shots[2];
    for (int i = 0; i < 2; ++i) {
        const auto t = at(i == 0 ? "t0" : "t1");
        const auto s = at(i == 0 ? "s0" : "s1");
        const auto r = runpixelwall({"--headless", "--seed", "4321", "--frames", "3000", "--keys",
                                     "1:l 40:k 90:\\x20 120:jd 300:a 500:l 700:k 900:j", "--trace",
                                     t, "--screenshot", s});
        ASSERT_EQ(r.status, 0) << r.err;
        traces[i] = slurp(t);
        shots[i] = slurp(s);
    }
    // Two runs that both stopped early could still agree, so the full length is checked before the
    // traces are compared.
    EXPECT_EQ(lines(traces[0]).size(), 3000u);
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_FALSE(shots[0].empty());
    EXPECT_EQ(shots[0], shots[1]);
}

// The palette is the colours shown and saved, never the game: the same run in the high-contrast
// colours (from the command line or the settings file) plays the same frames and leaves the same
// indices, with its own colours in the screenshot's palette.
TEST_F(HeadlessRun, AnotherPaletteChangesTheColoursAndNothingElse) {
    const std::vector<std::string> run = {"--headless",
                                          "--seed",
                                          "4321",
                                          "--frames",
                                          "2000",
                                          "--keys",
                                          "1:l 40:k 120:jd 300:a 500:l 700:k 900:j 1000:d"};
    struct kind {
        std::vector<std::string> extra;
        std::string name;
        const std::array<uint32_t, 16>& colours;
    };
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a run reads it.
    std::ofstream(at("hc.conf")) << "palette = high-contrast\n";
    // The first entry, with no palette option, is the baseline for the rest. The options cover
    // both spellings, a separate value and one after an equals sign, and the last entry takes its
    // palette from the settings file alone.
    const kind kinds[] = {{{"--no-config"}, "plain", palette},
                          {{"--no-config", "--palette", "original"}, "original", palette},
                          {{"--no-config", "--palette=high-contrast"}, "high", highcontrastpalette},
                          {{"--config", at("hc.conf")}, "settings", highcontrastpalette}};
    std::string trace0;
    std::vector<uint8_t> index0;
    for (const kind& k : kinds) {
        std::vector<std::string> args = run;
        args.insert(args.end(), k.extra.begin(), k.extra.end());
        const std::string t = at(k.name + ".jsonl"), s = at(k.name + ".png");
        args.insert(args.end(), {"--trace", t, "--screenshot", s});
        const auto r = runpixelwall(args);
        ASSERT_EQ(r.status, 0) << k.name << ": " << r.err;
        const auto img = readpng(s);
        ASSERT_TRUE(img.ok) << k.name;
        ASSERT_GE(img.palette.size(), 16u) << k.name;
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(img.palette[i], k.colours[i]) << k.name << i;
        // An empty index0 marks the first kind, whose trace and indices are kept as the reference;
        // later kinds are compared with them.
        if (index0.empty()) {
            trace0 = slurp(t);
            index0 = img.index;
            continue;
        }
        EXPECT_EQ(slurp(t), trace0) << k.name;
        EXPECT_TRUE(img.index == index0) << k.name;
    }
    EXPECT_EQ(lines(trace0).size(), 2000u);
    // If the two tables were equal, the colour checks above would pass even with the palette
    // option ignored.
    EXPECT_NE(palette, highcontrastpalette);
}

} // namespace
} // namespace pw
