// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo.h"

namespace pw {
namespace {

// Counts newlines, so a last line without one is left out. A trace has one line per frame, which
// makes this the number of frames played.
size_t lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A long game with every kind of key: the paddle sweeps the whole row to and fro, firing all the
// way, a second ball is bought and switched off again, and keys that are no command (upper case,
// a space, a cursor key's two codes) and bursts larger than the buffer come in between.
std::string longplay(uint64_t frames) {
    // The script is a list of FRAME:KEYS entries, each followed by a space, and frames without
    // keys are left out: longplay(8) gives "1:j 3:k 8:k ".
    std::string script;
    for (uint64_t f = 1; f <= frames; ++f) {
        std::string keys;
        // The key changes every 100 frames: j at frame 1, l at frame 101, j again at frame 201.
        if (f % 100 == 1) keys += (f / 100) % 2 == 0 ? "j" : "l";
        if (f % 5 == 3) keys += "k";
        if (f % 1000 == 500) keys += "d";
        if (f % 3000 == 2900) keys += "a";
        // The doubled backslashes keep \x20 and \x00 as plain text for the program to decode. A
        // real NUL could not pass through a command-line argument, which ends at the first one.
        if (f % 1700 == 77) keys += "J\\x20\\x00K";
        // Twenty keys in one frame against a buffer of 15 places: some are dropped during play,
        // and the replay has to come out the same all the same.
        if (f % 4000 == 1234) keys += "kkkkkkkkkkkkkkkkkkkk";
        if (!keys.empty()) script += std::to_string(f) + ":" + keys + " ";
    }
    return script;
}

class Cli : public test::tempdirtest {
  protected:
    // Runs pixelwall with these arguments; returns the exit status and keeps what it said.
    int run(const std::vector<std::string>& args) {
        const auto r = test::runpixelwall(args);
        err = r.err;
        return r.status;
    }

    // Belongs to the latest run only, so a check that needs it has to come before the next run.
    std::string err;
};

TEST_F(Cli, RecordThenReplayGivesTheSameTraceAndScreenshot) {
    const std::string script = longplay(20000);
    ASSERT_EQ(
        run({"--headless", "--seed", "2024", "--frames", "20000", "--keys", script, "--record",
             at("long.demo"), "--trace", at("played.jsonl"), "--screenshot", at("played.png")}),
        0)
        << err;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run({"--headless", "--replay", at("long.demo"), "--trace", at("replayed.jsonl"),
                   "--screenshot", at("replayed.png")}),
              0)
        << err;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("replay_seconds", std::to_string(seconds));

    const std::string played = test::slurp(at("played.jsonl"));
    EXPECT_EQ(lines(played), 20000u);
    EXPECT_TRUE(played == test::slurp(at("replayed.jsonl"))) << "the traces differ";
    const std::string png = test::slurp(at("played.png"));
    ASSERT_GT(png.size(), 100u);
    EXPECT_TRUE(png == test::slurp(at("replayed.png"))) << "the screenshots differ";
}

// With the paddle, the balls and the laser on the field, this game clears walls. A paddle that
// never moves is a fault of its own, reported before the missing wall clearance it causes.
TEST_F(Cli, AGameThatClearsAWallReplaysIdentically) {
    ASSERT_EQ(run({"--headless", "--seed", "77", "--frames", "20000", "--keys", longplay(20000),
                   "--record", at("walls.demo"), "--trace", at("played.jsonl")}),
              0)
        << err;
    ASSERT_EQ(run({"--headless", "--replay", at("walls.demo"), "--trace", at("replayed.jsonl")}), 0)
        << err;
    const std::string played = test::slurp(at("played.jsonl"));
    EXPECT_TRUE(played == test::slurp(at("replayed.jsonl"))) << "the traces differ";
    ASSERT_NE(played.find("\"x\":5,"), std::string::npos)
        << "the paddle never moved, so no wall could be cleared";
    EXPECT_NE(played.find("\"outcome\":\"newwall\""), std::string::npos) << "no wall was cleared";
}

TEST_F(Cli, FramesCutAReplayShort) {
    ASSERT_EQ(run({"--headless", "--seed", "5", "--frames", "400", "--keys", longplay(400),
                   "--record", at("game.demo"), "--trace", at("played.jsonl")}),
              0)
        << err;
    ASSERT_EQ(run({"--headless", "--replay", at("game.demo"), "--frames", "150", "--trace",
                   at("cut.jsonl")}),
              0)
        << err;
    const std::string played = test::slurp(at("played.jsonl"));
    const std::string cut = test::slurp(at("cut.jsonl"));
    EXPECT_EQ(lines(cut), 150u);
    EXPECT_EQ(played.substr(0, cut.size()), cut);
    // A limit past the demo's end does not lengthen it.
    ASSERT_EQ(run({"--headless", "--replay", at("game.demo"), "--frames", "9000", "--trace",
                   at("whole.jsonl")}),
              0)
        << err;
    EXPECT_EQ(test::slurp(at("whole.jsonl")), played);
}

TEST_F(Cli, AReplayEndsWithTheQuitItRecorded) {
    ASSERT_EQ(run({"--headless", "--seed", "1", "--frames", "1000", "--keys", "1:l 30:q",
                   "--record", at("quit.demo"), "--trace", at("played.jsonl")}),
              0)
        << err;
    demo d;
    std::string error;
    ASSERT_TRUE(readdemo(at("quit.demo"), d, error)) << error;
    EXPECT_EQ(d.lastframe, 30u);
    ASSERT_EQ(run({"--headless", "--replay", at("quit.demo"), "--trace", at("replayed.jsonl")}), 0);
    EXPECT_EQ(test::slurp(at("replayed.jsonl")), test::slurp(at("played.jsonl")));
}

TEST_F(Cli, RecordingAReplayGivesTheSameDemo) {
    ASSERT_EQ(run({"--headless", "--seed", "31", "--frames", "3000", "--keys", longplay(3000),
                   "--record", at("first.demo")}),
              0)
        << err;
    ASSERT_EQ(run({"--headless", "--replay", at("first.demo"), "--record", at("second.demo")}), 0)
        << err;
    const std::string first = test::slurp(at("first.demo"));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == test::slurp(at("second.demo"))) << "the demos differ";

    // A hand-written burst larger than the buffer: what the buffer dropped is not recorded.
    std::ofstream(at("burst.demo")) << "pixelwall-demo 1\nseed 2\nkey 3 'l'\nkey 4 "
                                       "'k'\nkey 4 'k'\n";
    std::ofstream(at("burst.demo"), std::ios::app) << [] {
        std::string many;
        for (int i = 0; i < 20; ++i) many += "key 5 'j'\n";
        return many + "end 9\n";
    }();
    ASSERT_EQ(run({"--headless", "--replay", at("burst.demo"), "--record", at("kept.demo")}), 0)
        << err;
    demo d;
    std::string error;
    ASSERT_TRUE(readdemo(at("kept.demo"), d, error)) << error;
    // Frame 4 read one k, so one of the buffer's 15 places was taken at frame 5.
    EXPECT_EQ(std::count_if(d.keys.begin(), d.keys.end(), [](auto& k) { return k.frame == 5; }),
              14);
    EXPECT_EQ(d.keys.size(), 17u);
}

TEST_F(Cli, EveryKindOfBadDemoEndsWithStatusTwoAndOneLine) {
    struct badfile {
        const char* kind;
        std::string text;
        const char* says; // after "pixelwall: FILE:"
    };
    const std::string h = "pixelwall-demo 1\n";
    const badfile table[] = {
        {"wrong header", "pixelwall-save 1\nseed 1\nend 1\n", "1: not a pixelwall demo"},
        {"unknown version", "pixelwall-demo 9\n", "1: unknown demo version 9"},
        {"malformed line", h + "seed 1\nkey 4\nend 9\n", "3: 'key' takes a frame and a key"},
        {"frames out of order", h + "seed 1\nkey 4 'j'\nkey 3 'l'\nend 9\n",
         "4: frame 3 comes after frame 4"},
        {"frame out of range", h + "seed 1\nkey 2000000000 'j'\nend 2000000000\n",
         "3: frame '2000000000' is not"},
        {"key byte out of range", h + "seed 1\nkey 1 999\nend 1\n", "3: key '999' is not"},
        {"line too long", h + std::string(5000, '#') + "\n", "2: the line is longer than"},
        {"file too large", h + "seed 1\nend 1\n" + std::string(demomaxbytes, '#'),
         "4: the file is larger than 16 MiB"},
    };
    for (const badfile& b : table) {
        const std::string path = at("bad.demo");
        std::ofstream(path, std::ios::binary) << b.text;
        EXPECT_EQ(run({"--headless", "--replay", path, "--trace", at("t.jsonl")}), 2) << b.kind;
        EXPECT_EQ(err.rfind("pixelwall: " + path + ":" + b.says, 0), 0u) << b.kind << ": " << err;
        EXPECT_EQ(lines(err), 1u) << b.kind << ": " << err;
        EXPECT_EQ(test::slurp(at("t.jsonl")), "") << b.kind << ": no frame ran";
    }
}

// Ctrl+C, a kill and a closed terminal all end the game after its frame, demo in place, with
// the status a shell gives a process ended by the signal.
TEST_F(Cli, ARecordingLeftBySigtermIsCompleteAndReplays) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string script = longplay(20000);
        const std::string demo = at("stopped.demo"), trace = at("played.jsonl");
        test::launch game;
        game.args = {"--headless", "--seed",   "99", "--frames", "100000000", "--keys",
                     script,       "--record", demo, "--trace",  trace};
        game.env = {"XDG_CONFIG_HOME=" + dir};
        const pid_t pid = test::start(game);
        ASSERT_GT(pid, 0);
        // Wait until the game is well under way: the trace, which goes into a temporary file beside
        // its name until the run ends, has had its first buffer written.
        const auto traced = [&] {
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().filename().string().rfind("played.jsonl.", 0) == 0 &&
                    e.file_size() > 0)
                    return true;
            return false;
        };
        bool started = false;
        for (int i = 0; i < 2000 && !(started = traced()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(kill(pid, signal), 0);
        const test::ending end = test::waitfor(pid);
        ASSERT_TRUE(started);
        ASSERT_EQ(end.signal, 0) << "ended by the signal itself, or not at all";
        EXPECT_EQ(end.status, 128 + signal);

        pw::demo d;
        std::string error;
        ASSERT_TRUE(readdemo(demo, d, error)) << error;
        const std::string played = test::slurp(trace);
        EXPECT_EQ(d.lastframe, lines(played));
        EXPECT_LT(d.lastframe, 100000000u);
        ASSERT_EQ(run({"--headless", "--replay", demo, "--trace", at("replayed.jsonl")}), 0) << err;
        EXPECT_TRUE(played == test::slurp(at("replayed.jsonl"))) << "the traces differ";
        std::filesystem::remove(demo);
    }
}

TEST_F(Cli, RecordingOntoAnExistingFileNeedsForce) {
    const std::string path = at("mine.demo");
    std::ofstream(path) << "my notes\n";
    EXPECT_EQ(run({"--headless", "--frames", "10", "--record", path}), 2);
    EXPECT_EQ(err, "pixelwall: '" + path + "' already exists: --force records over it\n");
    EXPECT_EQ(test::slurp(path), "my notes\n");

    EXPECT_EQ(run({"--headless", "--frames", "10", "--record", path, "--force"}), 0) << err;
    demo d;
    std::string error;
    ASSERT_TRUE(readdemo(path, d, error)) << error;
    EXPECT_EQ(d.lastframe, 10u);
}

TEST_F(Cli, OptionsThatDoNotGoTogether) {
    struct usage {
        std::vector<std::string> args;
        const char* says;
    };
    // x.demo is not created here, so the complaint has to be about the options and not about a
    // file that cannot be read.
    const usage table[] = {
        {{"--headless", "--replay", "x.demo", "--seed", "3"}, "cannot go with --seed"},
        {{"--headless", "--replay", "x.demo", "--keys", "1:j"}, "cannot go with --keys"},
        {{"--headless", "--frames", "5", "--force"}, "--force goes with --record"},
        {{"--headless", "--frames", "5", "--record"}, "--record needs a value"},
        {{"--headless", "--replay="}, "--replay needs a file name"},
        {{"--headless", "--record", "x.demo"}, "--headless needs --frames N"},
    };
    for (const usage& u : table) {
        EXPECT_EQ(run(u.args), 2) << u.says;
        EXPECT_NE(err.find(u.says), std::string::npos) << err;
    }
}

} // namespace
} // namespace pw
