// SPDX-License-Identifier: MIT
#pragma once
// The game's invariants, checked after every frame of a long game with pseudo-random keys. The
// long run and the soak play it at two lengths.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "display/score.h"
#include "game/game.h"

namespace pw::test {

// Types a key about every sixth frame from a fixed seed (never q; now and then the 0 that
// starts a cursor key's two codes). From halfway through, the score is lifted to just below its
// ceiling now and then, as if the player had played for years, so that the cap and the
// ten-digit text are played as well. It allocates nothing itself, so that a run can be checked
// for allocations as a whole.
class invariantwatch final : public frameobserver {
  public:
    enum invariant {
        scoregain,
        scoretext,
        paddle,
        ball,
        split,
        dopple,
        census,
        laser,
        keybuf,
        quit,
        wallcolour,
        count
    };
    static constexpr std::array<const char*, count> names = {"score gained in a frame",
                                                             "score text",
                                                             "paddle",
                                                             "main ball",
                                                             "second ball",
                                                             "dopple",
                                                             "census",
                                                             "laser",
                                                             "keybuf",
                                                             "quit",
                                                             "wall colours"};

    invariantwatch(uint64_t frames, uint32_t keyseed) : frames(frames), rnd(keyseed) {}

    void beforeframe(gamestate& g, platform& pf, uint64_t frame) override {
        if (frame >= frames / 2 && frame % (frames / 40) == 0) g.score = scoreceiling - 30;
        scorebefore = g.score;
        if (rnd() % 6 != 0) return;
        static constexpr char keys[] = "jjjjlllllkkkddaa  xJLK";
        const uint8_t key = static_cast<uint8_t>(keys[rnd() % (sizeof keys - 1)]);
        pf.kbd.type(rnd() % 50 == 0 ? uint8_t{0} : key);
    }

    bool afterframe(const gamestate& g, platform& pf, uint64_t frame, frameoutcome out) override {
        current = frame;
        // A frame begins with capscore, and then only its hits add to the score: at most the
        // two hit rings' 24 points and the laser's 11 probes.
        const uint32_t capped = scorebefore > scoreceiling ? scoreceiling : scorebefore;
        check(g.score <= capped + (24 + 11) * g.points, scoregain);
        // The text the frame showed is the score as capscore left it, even in a frame cut short
        // by the win sequence, which showed it before the census.
        char text[11];
        ultoa10(capped, text);
        check(std::strcmp(g.mystring, text) == 0, scoretext);
        check(onstep(g.x, 0, 495), paddle);
        check(onstep(g.cx, -2, 628) && onstep(g.cy, 8, 338), ball);
        check(onstep(g.splitx, -2, 628) && onstep(g.splity, 8, 338), split);
        check(g.dopple == 0 || (g.dopple == 1 && g.score >= 1), dopple);
        check(g.nblocks >= 0 && g.nblocks <= 36, census);
        check(g.ms == 0 || (g.ms == 1 && onstep(g.my, 10, 345) && onstep(g.mx, 6, 501)), laser);
        check(g.keybuf == 0 || g.keybuf == 'j' || g.keybuf == 'l', keybuf);
        check(out != frameoutcome::quit, quit);
        check(wallcoloursvalid(pf.scr), wallcolour);
        walls += out == frameoutcome::newwall;
        secondball += g.dopple == 1;
        shots += g.ms == 1 && g.my == g.y - g.s;
        atceiling += scorebefore > scoreceiling;
        return frame >= frames;
    }

    std::array<long, count> failures{};
    std::array<uint64_t, count> firstfailure{};
    uint64_t walls = 0, secondball = 0, shots = 0, atceiling = 0;

  private:
    static bool onstep(int v, int lo, int hi) { return v >= lo && v <= hi && (v - lo) % 5 == 0; }
    void check(bool ok, invariant i) {
        if (ok) return;
        if (failures[i]++ == 0) firstfailure[i] = current;
    }
    // Every pixel of the wall rows (y 0 to 143) is a colour of the palette, 0 to 15.
    static bool wallcoloursvalid(const screen& s) {
        const uint8_t* p = s.pixels().data();
        uint64_t high = 0;
        for (int i = 0; i < 6 * 24 * screenwidth; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            high |= w;
        }
        return (high & 0xf0f0f0f0f0f0f0f0ull) == 0;
    }

    uint64_t frames;
    std::minstd_rand rnd;
    uint32_t scorebefore = 0;
    uint64_t current = 0;
};

// The report of a long game: each invariant broken is a failure naming it and the frame it
// first broke in.
inline void expectinvariantskept(const invariantwatch& w) {
    for (std::size_t i = 0; i < invariantwatch::count; ++i)
        EXPECT_EQ(w.failures[i], 0)
            << invariantwatch::names[i] << ", first in frame " << w.firstfailure[i];
}

// What the game played, for the test's output.
inline std::string playsummary(const invariantwatch& w, uint64_t frames) {
    return std::to_string(frames) + " frames, " + std::to_string(w.walls) + " walls cleared, " +
           std::to_string(w.secondball) + " frames with the second ball, " +
           std::to_string(w.shots) + " shots, " + std::to_string(w.atceiling) + " at the ceiling";
}

} // namespace pw::test
