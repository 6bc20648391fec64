// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/alloccount.h"
#include "support/field.h"
#include "support/invariantwatch.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXELWALL_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXELWALL_SOAK_SANITIZED 1
#endif
#endif

namespace pw {
namespace {

// Two million frames in a release build, a tenth of that under the sanitizers, which run the
// same code several times slower.
#ifdef PIXELWALL_SOAK_SANITIZED
constexpr uint64_t soakframes = 200000;
#else
constexpr uint64_t soakframes = 2000000;
#endif

// The resident set of this process, in kilobytes.
long residentkb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// The invariants, and the resident set taken a hundredth of the way in.
class soakwatch final : public frameobserver {
  public:
    soakwatch() : inner(soakframes, 19880517) {}
    void beforeframe(gamestate& g, platform& pf, uint64_t frame) override {
        inner.beforeframe(g, pf, frame);
    }
    bool afterframe(const gamestate& g, platform& pf, uint64_t frame, frameoutcome out) override {
        if (frame == soakframes / 100) rssearly = residentkb();
        return inner.afterframe(g, pf, frame, out);
    }
    test::invariantwatch inner;
    long rssearly = -1;
};

TEST(Soak, MillionsOfRandomFramesKeepTheInvariantsAndMemoryStill) {
    test::field f;
    startup(f.g, *f.pf, 2024);
    soakwatch soak;
    const test::invariantwatch& watch = soak.inner;
    const long allocationsbefore = test::allocationcount();
    const uint64_t frames = playgame(f.g, *f.pf, soak);
    const long allocated = test::allocationcount() - allocationsbefore;
    const long rsslate = residentkb();

    EXPECT_EQ(frames, soakframes);
    EXPECT_EQ(allocated, 0);
    // Nothing is allocated, and no page is touched for the first time after the first
    // hundredth of the run; a little slack for the test program's own stack and buffers.
    ASSERT_GT(soak.rssearly, 0);
    EXPECT_LE(rsslate - soak.rssearly, 256) << soak.rssearly << " kB, then " << rsslate;
    test::expectinvariantskept(watch);
    // The soak must have played: walls cleared, the second ball bought, lasers fired, and the
    // score taken back to its ceiling.
    EXPECT_GT(watch.walls, 10u);
    EXPECT_GT(watch.secondball, 1000u);
    EXPECT_GT(watch.shots, 100u);
    EXPECT_GT(watch.atceiling, 0u);
    std::printf("%s, resident %ld kB then %ld kB\n", test::playsummary(watch, frames).c_str(),
                soak.rssearly, rsslate);
}

} // namespace
} // namespace pw
