// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <span>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/gameinplay.h"
#include "app/traceline.h"
#include "game/game.h"
#include "hosts/common/gameclock.h"
#include "hosts/headless/headless.h"
#include "playfield/wall.h"
#include "support/alloccount.h"

namespace pw {
namespace {

// One frame begun, with the given keys, and played whole, or stopped at its pause.
frameoutcome playframe(gameinplay& game) {
    // beginframe has to come first: it polls the host and enters the frame's keys, which runframe
    // then plays with.
    game.beginframe();
    return game.runframe();
}
// The result is false when the frame ended without a pause, as the winning frame does. finishframe
// may follow in either case.
bool playtopause(gameinplay& game, std::span<const uint8_t> keys = {}) {
    game.beginframe(keys);
    return game.runtopause();
}

// A host that notes what a player would hear and what the game asked of it: every speaker
// change with its time on the game's clock, the pauses and sweep steps, and whether the player's
// keys were taken. It types one key at every look, when keys are taken, and can be closed after
// a given pause.
class notinghost final : public gamehost {
  public:
    // Zero switches a part off: with types 0 no key is typed, with closeafter 0 the host never
    // closes.
    explicit notinghost(keyboard& kbd, uint8_t types = 0, uint64_t closeafter = 0)
        : kbd(kbd), types(types), closeafter(closeafter) {}

    // The clock moves on before pass, which then sets the speaker to the time after this pause.
    // Sounds made later in the game are stamped from there.
    void framedelay(const screen&, speaker& spk) override {
        ++pauses;
        clock.frame();
        pass(spk);
    }
    void sweepdelay(const screen&, speaker& spk) override {
        ++sweeps;
        clock.sweepstep();
        pass(spk);
    }
    void pollevents(bool acceptkeys) override {
        accepted = acceptkeys;
        if (acceptkeys && types != 0) kbd.type(types);
    }
    bool closed() const override { return closeafter != 0 && pauses >= closeafter; }
    const screen* presented() const override { return nullptr; }
    // Just the clock goes back to zero. heard and the counts run on, so a test that starts a
    // second game on this host would see both games in them.
    void newgame() override { clock = gameclock(60); }

    std::string heard; // "time:divisor " for each change
    uint64_t pauses = 0, sweeps = 0;
    bool accepted = true;

  private:
    // The changes are noted with the times they already carry, before the speaker is drained.
    // Draining at each pause and sweep step keeps a change from being noted twice.
    void pass(speaker& spk) {
        for (size_t i = 0; i < spk.pending(); ++i)
            heard +=
                std::to_string(spk.at(i).time_us) + ":" + std::to_string(spk.at(i).divisor) + " ";
        spk.settime(clock.us());
        spk.drain();
    }
    keyboard& kbd;
    uint8_t types;
    uint64_t closeafter;
    gameclock clock{60};
};

// Keys about every fifth frame from a fixed seed, never q: the paddle both ways, lasers, the
// second ball bought and switched off. Enough to clear walls in a few thousand frames.
std::vector<scriptedkey> randomkeys(uint32_t seed, uint64_t frames) {
    // The keys come out in frame order, at most one to a frame. minstd_rand is fully fixed by the
    // standard and is used with a plain remainder, not a library distribution, so a seed gives the
    // same keys on every platform. Repeats in the pool are weights: j is 4 of its 16 characters, a
    // is 1. The terminating zero is left out by the - 1.
    std::vector<scriptedkey> keys;
    std::minstd_rand rnd(seed);
    static constexpr char pool[] = "jjjjllllkkkdda x";
    for (uint64_t f = 1; f <= frames; ++f)
        if (rnd() % 5 == 0)
            keys.push_back({f, static_cast<uint8_t>(pool[rnd() % (sizeof pool - 1)])});
    return keys;
}

std::string traceline(uint64_t frame, frameoutcome o, const gamestate& g) {
    char line[tracelinesize];
    return std::string(line, formattraceline(line, frame, o, g));
}

// Where two traces first part, for a failure a person can read: the first differing line of
// each, or empty when they are the same.
std::string firstdifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // The search for the line's start begins just before the difference, so a newline that itself
    // differs still belongs to the line it ends. For "1\n2\n" against "1\n3\n" the texts part at
    // 2, the newline found is at 1, and the lines shown are 2 and 3.
    const std::size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    // Both texts are equal up to the difference, so one start serves both. If one trace simply
    // stops early, its line comes out empty or cut short.
    const auto lineat = [&](const std::string& s) {
        return s.substr(start, s.find('\n', start) - start);
    };
    return lineat(a) + "\n  against\n" + lineat(b);
}

// What a game left behind: its trace, its sound and its last screen.
struct played {
    std::string trace, heard;
    std::vector<uint8_t> pixels;
    uint64_t walls = 0;
};

// The oracle: the frame loop with an observer that types the same keys.
played byframeloop(uint16_t seed, const std::vector<scriptedkey>& keys, uint64_t frames) {
    // Types the frame's keys before the loop plays it and writes the same trace line as
    // bygameinplay, so the two traces can be compared as text. Its answer turns true at the last
    // wanted frame, the counterpart of the plan's last frame.
    class typist final : public frameobserver {
      public:
        typist(const std::vector<scriptedkey>& keys, uint64_t frames, played& out)
            : feed(keys), frames(frames), out(out) {}
        void beforeframe(gamestate&, platform& pf, uint64_t frame) override {
            feed.typefor(frame, [&](uint8_t k) { pf.kbd.type(k); });
        }
        bool afterframe(const gamestate& g, platform&, uint64_t frame, frameoutcome o) override {
            out.trace += traceline(frame, o, g);
            out.walls += o == frameoutcome::newwall;
            return frame >= frames;
        }

      private:
        keyfeed feed;
        uint64_t frames;
        played& out;
    };
    auto pf = std::make_unique<platform>();
    notinghost h(pf->kbd);
    // playgame takes no host, so the platform is given it here; gameinplay gets its host through
    // the constructor.
    pf->hst = &h;
    played out;
    typist t(keys, frames, out);
    gamestate g;
    startup(g, *pf, seed);
    playgame(g, *pf, t);
    out.heard = h.heard;
    out.pixels.assign(pf->scr.pixels().begin(), pf->scr.pixels().end());
    return out;
}

enum class how { whole, halves };

// Plays the same game through gameinplay, each frame in one call or split at its pause. Both ways
// must match byframeloop, which shows that stopping at the pause changes nothing.
played bygameinplay(uint16_t seed, const std::vector<scriptedkey>& keys, uint64_t frames, how way) {
    auto pf = std::make_unique<platform>();
    notinghost h(pf->kbd);
    gameinplay game(*pf, h);
    game.start(gameplan{seed, keys, frames, false});
    played out;
    do {
        frameoutcome o;
        if (way == how::whole) {
            o = playframe(game);
        } else {
            // The result can be ignored: after a winning frame, which has no pause, finishframe
            // just gives that frame's outcome again.
            playtopause(game);
            o = game.finishframe();
        }
        out.trace += traceline(game.frame(), o, game.state());
        out.walls += o == frameoutcome::newwall;
    } while (!game.over());
    out.heard = h.heard;
    out.pixels.assign(pf->scr.pixels().begin(), pf->scr.pixels().end());
    return out;
}

TEST(GameInPlay, PlaysEveryFrameAsTheFrameLoopDoes) {
    struct gamecase {
        uint16_t seed;
        uint32_t keyseed;
        uint64_t frames;
    };
    // The cases run from a single frame to thousands, and 65535 is the largest seed a uint16_t
    // holds.
    const gamecase cases[] = {{1, 11, 1}, {7, 3, 900}, {4242, 20240611, 12000}, {65535, 5, 6000}};
    uint64_t walls = 0;
    for (const gamecase& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const auto keys = randomkeys(c.keyseed, c.frames);
        const played want = byframeloop(c.seed, keys, c.frames);
        for (const how way : {how::whole, how::halves}) {
            const played got = bygameinplay(c.seed, keys, c.frames, way);
            EXPECT_EQ(firstdifference(got.trace, want.trace), "");
            EXPECT_EQ(firstdifference(got.heard, want.heard), "");
            EXPECT_TRUE(got.pixels == want.pixels) << "the last screens differ";
        }
        // Counted from the frame loop, once per case. Without cleared walls the comparisons would
        // pass and never have covered a sweep.
        walls += want.walls;
    }
    EXPECT_GT(walls, 1u) << "the games must clear walls, with their sweeps";
}

TEST(GameInPlay, StopsAtThePauseOnTheScreenThePlayerSees) {
    auto pf = std::make_unique<platform>();
    headlesshost h(true, 60);
    gameinplay game(*pf, h);
    game.start(gameplan{99, randomkeys(8, 400), 400, false});
    int moved = 0;
    while (!game.over()) {
        // Each of the 400 frames must reach a pause, so these keys must not clear the wall: a
        // winning frame would fail here.
        ASSERT_TRUE(playtopause(game));
        ASSERT_TRUE(game.atpause());
        ASSERT_NE(h.presented(), nullptr);
        // Nothing ran after the host was shown the screen.
        ASSERT_TRUE(pf->scr.pixels() == h.presented()->pixels()) << "frame " << game.frame();
        EXPECT_FALSE(game.over()) << "a frame at its pause is not over yet";
        game.finishframe();
        EXPECT_FALSE(game.atpause());
        // presented still holds the screen of the pause, so this counts the frames whose second
        // half drew something.
        moved += pf->scr.pixels() != h.presented()->pixels();
    }
    EXPECT_EQ(game.frame(), 400u);
    EXPECT_GT(moved, 300) << "after the pause the balls move on";
}

// Erases all 36 cells, six by six, at x from 12 to 612 in steps of 120 and y from 12 to 132 in
// steps of 24. The next frame played then finds the wall cleared.
void clearwall(gamestate& g, platform& pf) {
    for (int16_t r = 0; r < 6; ++r)
        for (int16_t c = 0; c < 6; ++c)
            erasecell(g, pf, static_cast<int16_t>(12 + 120 * c), static_cast<int16_t>(12 + 24 * r));
}

TEST(GameInPlay, AClearedWallPlaysTheSweepAndTheNextFrameANewWall) {
    auto pf = std::make_unique<platform>();
    notinghost h(pf->kbd);
    gameinplay game(*pf, h);
    game.start(9);
    playframe(game);
    playframe(game);
    clearwall(game.state(), *pf);
    EXPECT_FALSE(playtopause(game)) << "the winning frame has no pause";
    EXPECT_FALSE(game.atpause());
    EXPECT_EQ(game.outcome(), frameoutcome::newwall);
    EXPECT_EQ(game.finishframe(), frameoutcome::newwall) << "nothing is left of that frame";
    // The third frame sweeps instead of pausing, so the pauses stay at the two of the frames
    // before it.
    EXPECT_EQ(h.sweeps, 1200u);
    EXPECT_EQ(h.pauses, 2u);
    EXPECT_EQ(game.state().nblocks, 0);
    EXPECT_FALSE(game.over());
    EXPECT_EQ(playframe(game), frameoutcome::next);
    EXPECT_EQ(game.state().nblocks, 36) << "the next frame began on a new wall";
    EXPECT_EQ(game.frame(), 4u);
}

TEST(GameInPlay, StartIsARealReset) {
    const auto keys = randomkeys(77, 700);
    auto fresh = std::make_unique<platform>();
    headlesshost freshhost(false, 60);
    gameinplay first(*fresh, freshhost);
    first.start(gameplan{321, keys, 700, false});
    std::string want;
    while (!first.over()) want += traceline(first.frame(), playframe(first), first.state());
    const uint64_t wanttime = fresh->spk.time();

    // A game left at a pause with keys waiting and the speaker sounding.
    auto pf = std::make_unique<platform>();
    headlesshost h(false, 60);
    gameinplay game(*pf, h);
    // A last frame of 0 sets no limit, so the game is still running after the 450 frames below.
    game.start(gameplan{5, randomkeys(1, 500), 0, false});
    for (int i = 0; i < 450; ++i) playframe(game);
    playtopause(game);
    for (int i = 0; i < 10; ++i) pf->kbd.type('l');
    pf->spk.sound(440);

    // The same game, platform and host are used again on purpose: whatever start forgets to clear
    // would show in the checks below or in the trace.
    game.start(gameplan{321, keys, 700, false});
    EXPECT_EQ(pf->kbd.waiting(), 0);
    EXPECT_FALSE(pf->spk.ison());
    EXPECT_EQ(pf->spk.time(), 0u);
    EXPECT_EQ(pf->spk.pending(), 0u);
    EXPECT_EQ(game.frame(), 0u);
    EXPECT_FALSE(game.atpause());
    std::string got;
    while (!game.over()) got += traceline(game.frame(), playframe(game), game.state());
    EXPECT_EQ(firstdifference(got, want), "");
    EXPECT_EQ(pf->spk.time(), wanttime) << "the host's clock started again too";
    EXPECT_TRUE(pf->scr.pixels() == fresh->scr.pixels()) << "the last screens differ";
}

TEST(GameInPlay, IsOverAfterAQuitItsLastFrameOrAClosedHost) {
    struct endcase {
        const char* what;
        std::vector<scriptedkey> keys;
        uint64_t lastframe, closeafter;
        uint64_t frames;
        frameoutcome outcome;
    };
    // A 0 for lastframe or closeafter means no such end. The q planned for frame 9 is never read
    // when frame 8 is the last, and a q read in the frame that closes the host still counts as a
    // quit.
    const endcase cases[] = {
        {"q", {{5, 'q'}}, 0, 0, 5, frameoutcome::quit},
        {"the last frame", {}, 7, 0, 7, frameoutcome::next},
        {"q after the last frame", {{9, 'q'}}, 8, 0, 8, frameoutcome::next},
        {"the host closed", {}, 0, 3, 3, frameoutcome::next},
        {"closed and q at once", {{4, 'q'}}, 0, 4, 4, frameoutcome::quit},
    };
    for (const endcase& c : cases) {
        SCOPED_TRACE(c.what);
        auto pf = std::make_unique<platform>();
        notinghost h(pf->kbd, 0, c.closeafter);
        gameinplay game(*pf, h);
        game.start(gameplan{1, c.keys, c.lastframe, false});
        EXPECT_FALSE(game.over()) << "no frame has run";
        frameoutcome last = frameoutcome::next;
        // The bound of 100 keeps a game that fails to end from hanging the test; the frame count
        // then fails instead.
        for (int i = 0; i < 100 && !game.over(); ++i) last = playframe(game);
        EXPECT_EQ(game.frame(), c.frames);
        EXPECT_EQ(last, c.outcome);
        EXPECT_EQ(game.outcome(), c.outcome);
    }
}

TEST(GameInPlay, KeysComeFromTheHostThenThePlanThenTheCaller) {
    const std::vector<scriptedkey> plan = {{2, 'j'}, {2, 'd'}};
    const uint8_t given[] = {'k'};
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replaying" : "playing");
        auto pf = std::make_unique<platform>();
        notinghost h(pf->kbd, 'x');
        gameinplay game(*pf, h);
        game.start(gameplan{1, plan, 0, replay});
        playframe(game);
        // In play the host's x enters first, then j and d from the plan, then the caller's k. In a
        // replay the host is told to take no keys, so the x is missing.
        game.beginframe(given);
        EXPECT_EQ(h.accepted, !replay);
        const std::string entered(game.entered().begin(), game.entered().end());
        EXPECT_EQ(entered, replay ? "jdk" : "xjdk");
        game.runframe();
        // Frame 1's x was read then; the rest wait, and frame 3 brings only what came anew.
        game.beginframe();
        EXPECT_EQ(std::string(game.entered().begin(), game.entered().end()), replay ? "" : "x");
    }
}

TEST(GameInPlay, NothingAllocatesWhileItPlays) {
    auto pf = std::make_unique<platform>();
    // notinghost would not do here, because its growing heard string allocates.
    headlesshost h(false, 60);
    gameinplay game(*pf, h);
    game.start(gameplan{4711, randomkeys(4, 30000), 0, false});
    static constexpr uint8_t keys[] = {'l', 'k'};
    // The count is taken after start, so building the plan and setting up the game may allocate.
    // From here both ways of playing a frame are covered, with and without keys from the caller.
    const long before = test::allocationcount();
    for (int i = 0; i < 30000; ++i) {
        if (i % 3 == 0) {
            playtopause(game, keys);
            game.finishframe();
        } else {
            playframe(game);
        }
    }
    EXPECT_EQ(test::allocationcount() - before, 0);
}

} // namespace
} // namespace pw
