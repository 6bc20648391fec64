// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "alloccount.h"
#include "field.h"

namespace pw {
namespace {

constexpr uint64_t longrunframes = 200000;

bool onstep(int v, int lo, int hi) {
    return v >= lo && v <= hi && ((v - lo) % 5) == 0;
}

// Types pseudo-random keys from a fixed seed, about one every six frames, never q, and checks
// the game's invariants after every frame. It allocates nothing itself, so that the run can
// be checked for allocations as a whole.
class invariantwatch final : public frameobserver {
  public:
    void beforeframe(gamestate& g, platform& pf, uint64_t) override {
        if (g.score > 1200000000u) fail(scorecap);
        if (rnd() % 6 != 0) return;
        static constexpr char keys[] = "jjjjlllllkkkddaa  xJLK";
        const uint8_t key = static_cast<uint8_t>(keys[rnd() % (sizeof keys - 1)]);
        pf.kbd.type(rnd() % 50 == 0 ? uint8_t{0} : key); // now and then half a cursor key
    }

    bool afterframe(const gamestate& g, platform&, uint64_t frame, frameoutcome out) override {
        if (!onstep(g.x, 0, 495)) fail(paddle);
        if (!onstep(g.cx, -2, 628) || !onstep(g.cy, 8, 338)) fail(ball);
        if (!onstep(g.splitx, -2, 628) || !onstep(g.splity, 8, 338)) fail(split);
        if (g.dopple != 0 && (g.dopple != 1 || g.score < 1)) fail(dopple);
        if (g.nblocks < 0 || g.nblocks > 36) fail(census);
        if (g.ms != 0 && (g.ms != 1 || !onstep(g.my, 10, 345) || !onstep(g.mx, 6, 501)))
            fail(laser);
        if (g.keybuf != 0 && g.keybuf != 'j' && g.keybuf != 'l') fail(keybuf);
        if (out == frameoutcome::quit) fail(quit);
        walls += out == frameoutcome::newwall;
        secondball += g.dopple == 1;
        shots += g.ms == 1 && g.my == 345;
        return frame >= longrunframes;
    }

    enum invariant { scorecap, paddle, ball, split, dopple, census, laser, keybuf, quit, count };
    long failures[count] = {};
    uint64_t walls = 0, secondball = 0, shots = 0;

  private:
    void fail(invariant i) { ++failures[i]; }
    std::minstd_rand rnd{20240611};
};

TEST(LongRun, InvariantsHoldInEveryFrameAndNothingAllocates) {
    test::field f;
    startup(f.g, *f.pf, 4711);
    invariantwatch watch;
    const long before = test::allocationcount();
    const uint64_t frames = playgame(f.g, *f.pf, watch);
    const long allocated = test::allocationcount() - before;

    EXPECT_EQ(frames, longrunframes);
    EXPECT_EQ(allocated, 0);
    // The count is live: one allocation here shows up in it.
    const long probe = test::allocationcount();
    ::operator delete(::operator new(16));
    EXPECT_EQ(test::allocationcount(), probe + 1);
    const char* names[] = {"score above the cap",
                           "paddle",
                           "main ball",
                           "second ball",
                           "dopple",
                           "census",
                           "laser",
                           "keybuf",
                           "quit"};
    for (int i = 0; i < invariantwatch::count; ++i) EXPECT_EQ(watch.failures[i], 0) << names[i];
    // The run must have played the game, not stood still.
    EXPECT_GT(watch.walls, 0u);
    EXPECT_GT(watch.secondball, 0u);
    EXPECT_GT(watch.shots, 10u);
    std::printf(
        "%llu frames, %llu walls cleared, %llu frames with the second ball, %llu shots, "
        "score %lu\n",
        static_cast<unsigned long long>(frames), static_cast<unsigned long long>(watch.walls),
        static_cast<unsigned long long>(watch.secondball),
        static_cast<unsigned long long>(watch.shots), static_cast<unsigned long>(f.g.score));
}

} // namespace
} // namespace pw
