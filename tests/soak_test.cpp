// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "alloccount.h"
#include "display/score.h"
#include "field.h"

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
constexpr int wallbottom = 6 * 24; // the wall rows: y 0 to 143

bool onstep(int v, int lo, int hi) {
    return v >= lo && v <= hi && ((v - lo) % 5) == 0;
}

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

// Plays with pseudo-random keys from a fixed seed (never q) and checks the game's invariants
// after every frame. From halfway through, the score is lifted to just below its ceiling now and
// then, as if the player had played for years, so that the cap and the ten-digit text are
// soaked as well.
class soakwatch final : public frameobserver {
  public:
    enum invariant { paddle, ball, split, dopple, census, cap, wallcolour, count };

    void beforeframe(gamestate& g, platform& pf, uint64_t frame) override {
        if (frame >= soakframes / 2 && frame % (soakframes / 40) == 0) g.score = scoreceiling - 30;
        scorebefore = g.score;
        if (rnd() % 6 != 0) return;
        static constexpr char keys[] = "jjjjlllllkkkddaa  xJLK";
        pf.kbd.type(static_cast<uint8_t>(keys[rnd() % (sizeof keys - 1)]));
    }

    bool afterframe(const gamestate& g, platform& pf, uint64_t frame, frameoutcome out) override {
        current = frame;
        check(onstep(g.x, 0, 495), paddle);
        check(onstep(g.cx, -2, 628) && onstep(g.cy, 8, 338), ball);
        check(onstep(g.splitx, -2, 628) && onstep(g.splity, 8, 338), split);
        check(g.dopple == 0 || (g.dopple == 1 && g.score >= 1), dopple);
        check(g.nblocks >= 0 && g.nblocks <= 36, census);
        // The frame began with capscore, and the text it showed is the score as capscore left
        // it: the score of the frame before, at most the ceiling. A frame cut short by the win
        // sequence showed it too, before the census.
        const uint32_t capped = scorebefore > scoreceiling ? scoreceiling : scorebefore;
        char text[11];
        ultoa10(capped, text);
        check(std::strcmp(g.mystring, text) == 0, cap);
        check(wallcoloursvalid(pf.scr), wallcolour);
        walls += out == frameoutcome::newwall;
        secondball += g.dopple == 1;
        shots += g.ms == 1 && g.my == g.y - g.s;
        atceiling += scorebefore > scoreceiling;
        if (frame == soakframes / 100) rssearly = residentkb();
        return frame >= soakframes;
    }

    long failures[count] = {};
    uint64_t firstfailure[count] = {};
    uint64_t walls = 0, secondball = 0, shots = 0, atceiling = 0;
    long rssearly = -1;

  private:
    void check(bool ok, invariant i) {
        if (ok) return;
        if (failures[i]++ == 0) firstfailure[i] = current;
    }
    // Every pixel of the wall rows is a colour of the palette, 0 to 15.
    static bool wallcoloursvalid(const screen& s) {
        const uint8_t* p = s.pixels().data();
        uint64_t high = 0;
        for (int i = 0; i < wallbottom * screenwidth; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            high |= w;
        }
        return (high & 0xf0f0f0f0f0f0f0f0ull) == 0;
    }

    std::minstd_rand rnd{19880517};
    uint32_t scorebefore = 0;
    uint64_t current = 0;
};

TEST(Soak, MillionsOfRandomFramesKeepTheInvariantsAndMemoryStill) {
    test::field f;
    startup(f.g, *f.pf, 2024);
    soakwatch watch;
    const long allocationsbefore = test::allocationcount();
    const uint64_t frames = playgame(f.g, *f.pf, watch);
    const long allocated = test::allocationcount() - allocationsbefore;
    const long rsslate = residentkb();

    EXPECT_EQ(frames, soakframes);
    EXPECT_EQ(allocated, 0);
    // Nothing is allocated, and no page is touched for the first time after the first
    // hundredth of the run; a little slack for the test program's own stack and buffers.
    ASSERT_GT(watch.rssearly, 0);
    EXPECT_LE(rsslate - watch.rssearly, 256) << watch.rssearly << " kB, then " << rsslate;
    const char* names[] = {"paddle", "main ball", "second ball", "dopple",
                           "census", "score cap", "wall colours"};
    for (int i = 0; i < soakwatch::count; ++i)
        EXPECT_EQ(watch.failures[i], 0) << names[i] << ", first in frame " << watch.firstfailure[i];
    // The soak must have played: walls cleared, the second ball bought, lasers fired, and the
    // score taken back to its ceiling.
    EXPECT_GT(watch.walls, 10u);
    EXPECT_GT(watch.secondball, 1000u);
    EXPECT_GT(watch.shots, 100u);
    EXPECT_GT(watch.atceiling, 0u);
    std::printf("%llu frames, %llu walls, %llu with the second ball, %llu shots, %llu at the "
                "ceiling, resident %ld kB then %ld kB\n",
                static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(watch.walls),
                static_cast<unsigned long long>(watch.secondball),
                static_cast<unsigned long long>(watch.shots),
                static_cast<unsigned long long>(watch.atceiling), watch.rssearly, rsslate);
}

} // namespace
} // namespace pw
