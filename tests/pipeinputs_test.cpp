// SPDX-License-Identifier: MIT
// A demo read from a pipe: read as the file it stands for when something writes into it, given
// up after a bound when nothing does, and a stop while it waits is only a stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/readbounded.h"
#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using clock = std::chrono::steady_clock;

class PipeInputs : public test::tempdirtest {
  protected:
    void SetUp() override { ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); }

    // Starts a replay of the pipe, its standard error caught in err.
    pid_t startreplay() const {
        test::launch l;
        l.args = {"--headless", "--replay", fifo};
        l.env = {"XDG_CONFIG_HOME=" + dir};
        l.err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = test::start(l);
        ::close(l.err);
        return pid;
    }

    const std::string fifo = at("pipe"), errpath = at("err");
};

TEST_F(PipeInputs, ADemoWrittenIntoThePipeLaterIsReplayed) {
    const pid_t pid = startreplay();
    // The writer comes a while after the program opened the pipe, well within the bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int w = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(w, 0);
    const std::string demo = "pixelwall-demo 1\nseed 3\nkey 2 'l'\nend 40\n";
    ASSERT_EQ(::write(w, demo.data(), demo.size()), static_cast<ssize_t>(demo.size()));
    ::close(w);
    const auto e = test::waitfor(pid, std::chrono::seconds(20));
    EXPECT_EQ(e.status, 0) << test::slurp(errpath);
    EXPECT_EQ(test::slurp(errpath), "");
}

TEST_F(PipeInputs, APipeNobodyWritesIntoIsGivenUp) {
    const auto from = clock::now();
    const auto e = test::waitfor(startreplay(), std::chrono::seconds(30));
    const std::chrono::duration<double> took = clock::now() - from;
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(test::slurp(errpath), "pixelwall: cannot read demo '" + fifo +
                                        "': nothing came through it for 5 s (is anything "
                                        "writing into it?)\n");
    EXPECT_GE(took.count(), silencemost_ms / 1000.0);
    EXPECT_LT(took.count(), silencemost_ms / 1000.0 + 5);
}

TEST_F(PipeInputs, AStopWhileThePipeIsWaitedOnSaysNothingMore) {
    // Under an emulator (qemu-user) a signal that comes while the program waits in a call is
    // the emulator's to deliver, and it takes the call up again.
    if (!test::emulator().empty()) GTEST_SKIP() << "the emulator delivers the signals itself";
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // A test started in the background has SIGINT ignored, and the program would keep it
        // so (as under nohup): the run gets the signal as a terminal would give it.
        struct sigaction dfl = {}, saved = {};
        dfl.sa_handler = SIG_DFL;
        sigaction(sig, &dfl, &saved);
        const pid_t pid = startreplay();
        sigaction(sig, &saved, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto from = clock::now();
        kill(pid, sig);
        const auto e = test::waitfor(pid);
        const std::chrono::duration<double> took = clock::now() - from;
        EXPECT_EQ(e.status, 128 + sig);
        EXPECT_EQ(test::slurp(errpath), "");
        EXPECT_LT(took.count(), 1.0);
    }
}

} // namespace
} // namespace pw
