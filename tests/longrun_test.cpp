// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>

#include "support/alloccount.h"
#include "support/field.h"
#include "support/invariantwatch.h"

namespace pw {
namespace {

// Plays one seeded game for 200000 frames, with an invariantwatch passed to playgame to collect
// the evidence. The test then asks whether the watch recorded a failure, whether the allocation
// count moved during play, and whether enough happened for the run to mean anything.
constexpr uint64_t longrunframes = 200000;

TEST(LongRun, InvariantsHoldInEveryFrameAndNothingAllocates) {
    test::field f;
    startup(f.g, *f.pf, 4711);
    test::invariantwatch watch(longrunframes, 20240611);
    const long before = test::allocationcount();
    const uint64_t frames = playgame(f.g, *f.pf, watch);
    const long allocated = test::allocationcount() - before;

    EXPECT_EQ(frames, longrunframes);
    EXPECT_EQ(allocated, 0);
    // The count is live: one allocation here shows up in it.
    const long probe = test::allocationcount();
    ::operator delete(::operator new(16));
    EXPECT_EQ(test::allocationcount(), probe + 1);
    test::expectinvariantskept(watch);
    // The run must have played the game, not stood still.
    EXPECT_GT(watch.walls, 0u);
    EXPECT_GT(watch.secondball, 0u);
    EXPECT_GT(watch.shots, 10u);
    EXPECT_GT(watch.atceiling, 0u);
    std::printf("%s\n", test::playsummary(watch, frames).c_str());
}

} // namespace
} // namespace pw
