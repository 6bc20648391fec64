// SPDX-License-Identifier: MIT
// Every way a headless run can be ended from outside: the reader of its output closing the
// pipe, Ctrl+C while a write waits on a full pipe, SIGKILL in the middle of a recording, a
// hangup that the caller ignores. The other outputs are put in place, no temporary file is
// left (SIGKILL aside, whose recording so far is the temporary file) and the status says how
// the run ended. The window's endings are in window/test_endings.py.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "app/demo.h"
#include "app/run.h"
#include "hosts/headless/headless.h"
#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RunEnding : public test::tempdirtest {
  protected:
    // A long game with a key now and then, recorded, with a screenshot.
    std::vector<std::string> longrun(std::vector<std::string> more) const {
        std::string keys;
        for (int f = 1; f < 100000000; f += 50000)
            keys += std::to_string(f) + ((f / 50000) % 2 ? ":j " : ":l ");
        std::vector<std::string> args = {"--headless", "--seed",       "9",        "--frames",
                                         "100000000",  "--keys",       keys,       "--record",
                                         at("r.demo"), "--screenshot", at("s.png")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename());
        return out;
    }

    // The demo and the screenshot are in place, nothing else is there, and the demo replays.
    void expectplaced(const std::set<std::string>& others = {}) const {
        std::set<std::string> expected = {"r.demo", "s.png"};
        expected.insert(others.begin(), others.end());
        EXPECT_EQ(names(), expected) << "a temporary file was left, or an output lost";
        demo d;
        std::string error;
        ASSERT_TRUE(readdemo(at("r.demo"), d, error)) << error;
        EXPECT_FALSE(d.cut);
        EXPECT_EQ(test::slurp(at("s.png")).substr(0, 4), "\x89PNG");
        const auto replay = test::runpixelwall({"--headless", "--replay", at("r.demo")});
        EXPECT_EQ(replay.status, 0) << replay.err;
    }
};

TEST_F(RunEnding, APipeClosedByHeadEndsTheRunLikeAStop) {
    int pipefd[2];
    ASSERT_EQ(pipe2(pipefd, O_CLOEXEC), 0);
    const std::string firstline = at("first.jsonl");
    const int out = ::open(firstline.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    test::launch game;
    game.args = longrun({"--trace", "-"});
    game.out = pipefd[1];
    test::launch head;
    head.program = "head";
    head.target = false;
    head.args = {"-1"};
    head.in = pipefd[0];
    head.out = out;
    const pid_t g = test::start(game), h = test::start(head);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    ::close(out);
    EXPECT_EQ(test::waitfor(h).status, 0);
    const test::ending e = test::waitfor(g);
    EXPECT_EQ(e.signal, 0) << "ended by SIGPIPE itself";
    EXPECT_EQ(e.status, 141);
    EXPECT_EQ(test::slurp(firstline).rfind("{\"frame\":1,", 0), 0u);
    expectplaced({"first.jsonl"});
}

TEST_F(RunEnding, CtrlCEndsARunBlockedOnAFullPipe) {
    int pipefd[2];
    ASSERT_EQ(pipe2(pipefd, O_CLOEXEC), 0);
    test::launch game;
    game.args = longrun({"--trace", "-"});
    game.out = pipefd[1];
    const pid_t g = test::start(game);
    ::close(pipefd[1]);
    // Nobody reads: once the pipe holds all it can, the game waits in a write.
    int held = 0, before = -1;
    for (int i = 0; i < 1000 && (held != before || held == 0); ++i) {
        before = held;
        std::this_thread::sleep_for(20ms);
        ioctl(pipefd[0], FIONREAD, &held);
    }
    ASSERT_GT(held, 0);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(kill(g, SIGINT), 0);
    const test::ending e = test::waitfor(g, 20s);
    ::close(pipefd[0]);
    EXPECT_EQ(e.signal, 0) << "still blocked, or ended by the signal itself";
    EXPECT_EQ(e.status, 130);
    expectplaced();
}

TEST_F(RunEnding, SigkillMidRecordLeavesTheDemoSoFarThatReplays) {
    test::launch game;
    game.args = longrun({});
    const pid_t g = test::start(game);
    // A key every 50,000 frames fills no buffer soon: only the once-a-second write puts the
    // lines into the temporary file.
    std::this_thread::sleep_for(2500ms);
    ASSERT_EQ(kill(g, SIGKILL), 0);
    EXPECT_EQ(test::waitfor(g).signal, SIGKILL);
    std::vector<std::string> temps;
    for (const auto& n : names())
        if (n.starts_with("r.demo.")) temps.push_back(at(n));
    ASSERT_EQ(temps.size(), 1u) << "the recording so far";
    const std::string text = test::slurp(temps[0]);
    EXPECT_EQ(text.back(), '\n') << "whole lines only";
    demo d;
    std::string error;
    ASSERT_TRUE(readdemo(temps[0], d, error)) << error;
    EXPECT_TRUE(d.cut);
    ASSERT_FALSE(d.keys.empty()) << text;
    EXPECT_EQ(d.lastframe, d.keys.back().frame);
    const auto replay =
        test::runpixelwall({"--headless", "--replay", temps[0], "--trace", at("t.jsonl")});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(std::count(replay.err.begin(), replay.err.end(), '\n'), 1) << replay.err;
    EXPECT_NE(replay.err.find("warning: '" + temps[0] + "' has no end line"), std::string::npos)
        << replay.err;
    const std::string trace = test::slurp(at("t.jsonl"));
    EXPECT_EQ(static_cast<uint64_t>(std::count(trace.begin(), trace.end(), '\n')), d.lastframe)
        << "it plays to its last key";
}

// nohup: a hangup that the caller ignores stays ignored; a SIGTERM still ends the run.
TEST_F(RunEnding, AHangupTheCallerIgnoresIsIgnored) {
    test::launch game;
    game.program = "sh";
    game.target = false;
    game.args = {"-c", "trap '' HUP; exec \"$0\" \"$@\""};
    for (auto& w : test::emulator()) game.args.push_back(w);
    game.args.push_back(PIXELWALL_BINARY);
    const auto args = longrun({});
    game.args.insert(game.args.end(), args.begin(), args.end());
    const pid_t g = test::start(game);
    for (int i = 0; i < 500 && names().empty(); ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(kill(g, SIGHUP), 0);
    std::this_thread::sleep_for(500ms);
    int ws = 0;
    EXPECT_EQ(waitpid(g, &ws, WNOHANG), 0) << "the hangup ended the run";
    ASSERT_EQ(kill(g, SIGTERM), 0);
    const test::ending e = test::waitfor(g);
    EXPECT_EQ(e.status, 143);
    expectplaced();
}

// A run inside a program (a test, a benchmark) gives the caller's signal handling back.
TEST_F(RunEnding, TheCallersSignalHandlingComesBack) {
    struct sigaction mine = {}, was[3];
    mine.sa_handler = [](int) {};
    sigemptyset(&mine.sa_mask);
    mine.sa_flags = SA_RESTART;
    const int sigs[3] = {SIGINT, SIGHUP, SIGPIPE};
    sigaction(SIGINT, &mine, &was[0]);
    signal(SIGHUP, SIG_IGN);
    sigaction(SIGHUP, nullptr, &was[1]);
    sigaction(SIGPIPE, nullptr, &was[2]);
    options opt;
    opt.headless = true;
    opt.frames = 3;
    headlesshost h(false, 60);
    EXPECT_EQ(rungame(opt, h), 0);
    for (int i = 0; i < 3; ++i) {
        struct sigaction now = {};
        sigaction(sigs[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, i == 0 ? mine.sa_handler : was[i].sa_handler) << sigs[i];
        EXPECT_EQ(now.sa_flags & SA_RESTART, i == 0 ? SA_RESTART : was[i].sa_flags & SA_RESTART);
    }
    sigaction(SIGINT, &was[0], nullptr);
    signal(SIGHUP, SIG_DFL);
}

} // namespace
} // namespace pw
