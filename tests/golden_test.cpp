// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "hosts/common/gameclock.h"
#include "support/field.h"

namespace pw {
namespace {

// Long scripted games whose every frame state, speaker change and shown screen is folded into
// one hash. The expected values were taken from the straightforward drawing and probing code,
// before any of it was made fast: a faster path that moves one pixel, one tone or one trace
// value changes the hash. They were taken again, deliberately, when the panel's wording changed
// (the games' traces and every field pixel stayed the same; only the panel rows differ).
class digest {
  public:
    void add(uint64_t v) {
        h ^= v;
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    }
    void addscreen(const screen& s) {
        const auto& p = s.pixels();
        for (size_t i = 0; i < p.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, &p[i], 8);
            add(w);
        }
    }
    uint64_t value() const { return h; }

  private:
    uint64_t h = 0xcbf29ce484222325ull;
};

// Hashes what a window would show and sound: the screen at every screenevery-th pause and at
// the start of each win sweep, and every speaker change with its time.
//
// The times are on the hashes' own clock, the one they were taken with: whole microseconds, 16,666
// a frame (the headless host's truncated period then) and a sweep step's 1.5 ms. The hosts now
// count exact frame periods (gameclock), which puts some changes a microsecond later. Either
// clock tells every frame and sweep step apart, so a tone that moves by one of them still
// changes the hash: the test keeps its clock rather than having its hashes taken again.
class hashinghost final : public host {
  public:
    static constexpr uint64_t frame_us = 16666;
    static constexpr uint64_t sweepstep_us = gameclock::sweepstep_ns / 1000;

    hashinghost(digest& d, uint64_t screenevery) : d(d), screenevery(screenevery) {}
    void framedelay(const screen& s, speaker& spk) override {
        if (++pauses % screenevery == 0) d.addscreen(s);
        sweeping = false;
        pass(spk, frame_us);
    }
    void sweepdelay(const screen& s, speaker& spk) override {
        if (!sweeping) d.addscreen(s);
        sweeping = true;
        pass(spk, sweepstep_us);
    }

  private:
    void pass(speaker& spk, uint64_t us) {
        for (size_t i = 0; i < spk.pending(); ++i) {
            d.add(spk.at(i).time_us);
            d.add(spk.at(i).divisor);
        }
        d.add(spk.lost());
        spk.settime(spk.time() + us);
        spk.drain();
    }
    digest& d;
    uint64_t screenevery;
    uint64_t pauses = 0;
    bool sweeping = false;
};

// Types pseudo-random keys from a fixed seed (never q) and hashes every value a trace line holds.
class hashingplayer final : public frameobserver {
  public:
    hashingplayer(digest& d, uint32_t keyseed, uint64_t frames)
        : d(d), rnd(keyseed), frames(frames) {}
    void beforeframe(gamestate&, platform& pf, uint64_t) override {
        if (rnd() % 5 != 0) return;
        static constexpr char keys[] = "jjjjllllkkkdda x";
        pf.kbd.type(static_cast<uint8_t>(keys[rnd() % (sizeof keys - 1)]));
    }
    bool afterframe(const gamestate& g, platform&, uint64_t frame, frameoutcome out) override {
        const int64_t values[] = {static_cast<int64_t>(out),
                                  g.keypress,
                                  g.keybuf,
                                  g.x,
                                  g.cx,
                                  g.cy,
                                  g.cxd,
                                  g.cyd,
                                  g.score,
                                  g.dopple,
                                  g.splitx,
                                  g.splity,
                                  g.splitxd,
                                  g.splityd,
                                  g.ms,
                                  g.mx,
                                  g.my,
                                  g.nblocks};
        for (const int64_t v : values) d.add(static_cast<uint64_t>(v));
        walls += out == frameoutcome::newwall;
        secondball += g.dopple == 1;
        shots += g.ms == 1 && g.my == g.y - g.s;
        return frame >= frames;
    }

    uint64_t walls = 0, secondball = 0, shots = 0;

  private:
    digest& d;
    std::minstd_rand rnd;
    uint64_t frames;
};

struct goldencase {
    const char* what;
    uint16_t seed;
    uint32_t keyseed;
    uint32_t startscore; // set after start-up, as if won before
    uint64_t frames;
    uint64_t screenevery;
    uint64_t expected;
};

struct goldenrun {
    uint64_t hash, walls, secondball, shots;
};

goldenrun playhashed(const goldencase& c) {
    test::field f;
    digest d;
    hashinghost h(d, c.screenevery);
    f.pf->hst = &h;
    startup(f.g, *f.pf, c.seed);
    f.g.score = c.startscore;
    hashingplayer player(d, c.keyseed, c.frames);
    d.add(playgame(f.g, *f.pf, player));
    d.addscreen(f.scr());
    return {d.value(), player.walls, player.secondball, player.shots};
}

TEST(Golden, LongScriptedGamesShowSoundAndTraceExactlyAsBefore) {
    const goldencase cases[] = {
        // Every pause's screen: the score text, the rings and the balls frame by frame.
        {"every screen of a short game", 4711, 17, 0, 30000, 1, 0xe6d6a6695d8038aeull},
        // Many walls cleared, the second ball bought and drained, lasers, the score's digits
        // growing.
        {"a long game", 1234, 99, 0, 400000, 97, 0x94bd69682cc2c7b8ull},
        // Near the ceiling: the cap and the ten-digit text, the second ball paid for at length.
        {"a game at the score's ceiling", 65535, 5, 1199999000u, 60000, 7, 0x1d4e2ff06a7b460dull},
    };
    for (const goldencase& c : cases) {
        const goldenrun r = playhashed(c);
        EXPECT_EQ(r.hash, c.expected) << c.what << ": 0x" << std::hex << r.hash;
        // A hash of a game that stood still would guard nothing.
        EXPECT_GT(r.walls, 0u) << c.what;
        EXPECT_GT(r.secondball, 0u) << c.what;
        EXPECT_GT(r.shots, 0u) << c.what;
        std::printf("%s: %llu walls, %llu frames with the second ball, %llu shots\n", c.what,
                    static_cast<unsigned long long>(r.walls),
                    static_cast<unsigned long long>(r.secondball),
                    static_cast<unsigned long long>(r.shots));
    }
}

} // namespace
} // namespace pw
