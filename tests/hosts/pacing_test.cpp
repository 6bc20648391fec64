// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>

#include "hosts/common/gameclock.h"
#include "hosts/common/pacer.h"

namespace pw {
namespace {

TEST(GameClock, CountsFramesAndSweepStepsWithoutRounding) {
    gameclock c(60);
    for (int i = 0; i < 3600; ++i) c.frame();
    EXPECT_EQ(c.ns(), 60'000'000'000ull); // a minute, to the nanosecond
    for (int i = 0; i < 1200; ++i) c.sweepstep();
    EXPECT_EQ(c.us(), 61'800'000u);
    gameclock fast(1000);
    fast.frame();
    EXPECT_EQ(fast.us(), 1000u);
}

TEST(Pacer, KeepsAbsoluteDeadlinesWhateverEachFrameCosts) {
    pacer p;
    const uint64_t t0 = p.deadline(0);
    for (uint64_t f = 1; f <= 20; ++f) {
        // Work of uneven length inside the period must not push the later deadlines.
        std::this_thread::sleep_for(std::chrono::microseconds(f % 3 == 0 ? 3000 : 200));
        p.waituntil(f * 5'000'000);
        EXPECT_GE(pacer::now(), t0 + f * 5'000'000);
    }
    const uint64_t late = pacer::now() - (t0 + 100'000'000);
    // Sleeping for each frame's rest instead of to its deadline would end at least 23 ms late
    // (the work of 20 frames adds up); a busy machine may wake a sleeper a few ms late once.
    EXPECT_LT(late, 15'000'000u);
    EXPECT_EQ(p.resyncs(), 0u);
}

TEST(Pacer, AfterAStallMovesOnInsteadOfRushing) {
    pacer p;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.waituntil(10'000'000); // 290 ms late
    EXPECT_EQ(p.resyncs(), 1u);
    const uint64_t before = pacer::now();
    p.waituntil(30'000'000); // the next frame gets its full 20 ms again
    EXPECT_GE(pacer::now() - before, 15'000'000u);
}

} // namespace
} // namespace pw
