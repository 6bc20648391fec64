// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/outputfile.h"
#include "support/launch.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using test::runpixelwall;
using test::slurp;

using OutputFile = test::tempdirtest;

// Opening truncates an earlier file of that name. The temporary stream closes at the end of the
// statement, so the text is complete before the caller goes on.
void writefile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(OutputFile, ARunThatCannotStartLeavesTheOldFilesAsTheyWere) {
    writefile(at("keep.jsonl"), "an earlier trace\n");
    writefile(at("keep.png"), "an earlier screenshot");
    const auto r =
        runpixelwall({"--frames", "5", "--trace", at("keep.jsonl"), "--screenshot", at("keep.png")},
                     {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    // Status 1 is a run that failed to start, as opposed to the 2 that the refused command lines
    // in the next test give.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(slurp(at("keep.jsonl")), "an earlier trace\n");
    EXPECT_EQ(slurp(at("keep.png")), "an earlier screenshot");
    // Nor is anything left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

TEST_F(OutputFile, TwoOfARunsFilesUnderOneNameAreRefused) {
    writefile(at("game.demo"), "pixelwall-demo 1\nseed 3\nend 5\n");
    // The first two rows set an output against the demo being read, the second through "/./", so
    // comparing the strings alone would miss it. The third sets two outputs against each other
    // under a name that does not exist yet.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--replay", at("game.demo"), "--trace", at("game.demo")},
             {"--replay", at("game.demo"), "--screenshot", dir + "/./game.demo"},
             {"--seed", "1", "--frames", "5", "--trace", at("t"), "--screenshot", at("t")}}) {
        auto all = args;
        all.insert(all.begin(), "--headless");
        const auto r = runpixelwall(all);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
    }
    // The demo is an input, so a refusal that came after opening the output would already have
    // emptied it.
    EXPECT_EQ(slurp(at("game.demo")), "pixelwall-demo 1\nseed 3\nend 5\n");
}

TEST_F(OutputFile, WhatIsNotARegularFileIsWrittenIntoNotReplaced) {
    const std::string fifo = at("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a pipe for writing blocks until something opens it for reading, so the reader has to
    // run in a second thread before open() is called.
    std::thread reader([&] { got = slurp(fifo); });
    outputfile out;
    std::string why;
    ASSERT_TRUE(out.open(fifo, true, why)) << why;
    std::fputs("through the pipe\n", out.stream());
    ASSERT_TRUE(out.commit(why)) << why;
    // The thread writes got, so it may be read only after the join.
    reader.join();
    EXPECT_EQ(got, "through the pipe\n");
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(OutputFile, ALinkIsFollowedToTheFileItNames) {
    writefile(at("target"), "old");
    // The relative "target" is resolved from the link's own folder, not from the current one.
    std::filesystem::create_symlink("target", at("link"));
    outputfile out;
    std::string why;
    ASSERT_TRUE(out.open(at("link"), true, why)) << why;
    std::fputs("new", out.stream());
    ASSERT_TRUE(out.commit(why)) << why;
    // Reading through the link would show "new" even if a plain file had replaced it, so the link
    // itself is checked.
    EXPECT_TRUE(std::filesystem::is_symlink(at("link")));
    EXPECT_EQ(slurp(at("target")), "new");
}

TEST_F(OutputFile, NothingIsInPlaceUntilCommittedAndADiscardLeavesNothing) {
    writefile(at("f"), "before");
    outputfile out;
    std::string why;
    ASSERT_TRUE(out.open(at("f"), true, why)) << why;
    std::fputs("after", out.stream());
    // Without the flush the old text could survive merely because the new one was still in the
    // stdio buffer.
    std::fflush(out.stream());
    EXPECT_EQ(slurp(at("f")), "before");
    out.discard();
    EXPECT_EQ(slurp(at("f")), "before");
    // The one entry is f itself; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    EXPECT_FALSE(out.open(dir, true, why));
    EXPECT_EQ(why, "it is a folder");
}

} // namespace
} // namespace pw
