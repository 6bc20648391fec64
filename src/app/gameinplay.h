// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/keyscript.h"
#include "app/keywatch.h"
#include "game/gamestate.h"
#include "hosts/gamehost.h"
#include "platform/platform.h"

namespace pw {

// What a game is given before it starts.
struct gameplan {
    uint16_t seed = 0;
    // Typed at the start of their frames, in frame order: a --keys script, or a demo's keys.
    std::vector<scriptedkey> keys;
    uint64_t lastframe = 0; // the game is over after this frame; 0: no limit
    bool replay = false;    // the keys replay a demo: the player's keys do not reach the game
};

// One game in play, a frame at a time, for whoever drives it: the program's run, the page, a
// script. Each frame begins with the host's events and the keys fed for it, then runs; it may
// also stop at its pause, where both balls are on the screen and the screen is exactly what the
// player sees, and be finished later. A frame allocates nothing and makes no virtual call but
// the host's.
//
// The platform and the host are the caller's, made before (the host types into the platform's
// keyboard) and kept while the game is in play.
class gameinplay {
  public:
    gameinplay(platform& pf, gamehost& h);
    gameinplay(const gameinplay&) = delete;
    gameinplay& operator=(const gameinplay&) = delete;

    // A new game from its start, as a fresh program starts one: the keyboard buffer and the
    // speaker as at power on, the host's clock from 0, then the game's start-up with the seed.
    void start(gameplan plan);
    void start(uint16_t seed) { start(gameplan{seed, {}, 0, false}); }

    // The next frame's start: a new wall when the last frame cleared one, then the host's events
    // (the player's keys, unless replaying), the plan's keys of this frame and then keys go into
    // the keyboard buffer. A frame begun or stopped at its pause is finished first.
    void beginframe(std::span<const uint8_t> keys = {});
    // The codes that entered the buffer for the frame begun last, oldest first: what a recording
    // of the game notes at that frame (keys typed during a win sweep come with the next frame).
    std::span<const uint8_t> entered() const { return {got.data(), ngot}; }

    // The begun frame's steps up to its pause and the host's wait there. False for a frame that
    // found no brick left: it ran the win sequence instead and is over, its outcome newwall.
    bool runtopause();
    // The rest of a frame stopped at its pause: the balls move on. Returns the frame's outcome
    // (that of the last frame when none is under way).
    frameoutcome finishframe();
    // The begun frame whole.
    frameoutcome runframe() { return runtopause() ? finishframe() : last; }

    // The frame begun last, counted from 1; 0 before the first.
    uint64_t frame() const { return count; }
    // The frame begun last is stopped at its pause.
    bool atpause() const { return framephase == phase::paused; }
    // The outcome of the last frame that is over.
    frameoutcome outcome() const { return last; }
    // The last frame ended the game: a q, the plan's last frame, or the host was closed.
    bool over() const;

    const gamestate& state() const { return g; }
    gamestate& state() { return g; }
    // What the game runs on: its screen, keyboard buffer, speaker and random generator.
    platform& machine() { return pf; }
    const platform& machine() const { return pf; }

  private:
    // Where the frame in hand is: none begun (or the game over), begun, stopped at its pause.
    enum class phase { over, begun, paused };

    platform& pf;
    gamehost& h;
    gamestate g;
    gameplan plan;
    keyfeed feed;
    keywatch watch;
    std::array<uint8_t, 2 * keyboard::capacity> got{}; // as many codes as the buffer holds
    std::size_t ngot = 0;
    uint64_t count = 0;
    phase framephase = phase::over;
    frameoutcome last = frameoutcome::next;
    bool wallnext = true; // the next frame begins on a new wall
};

} // namespace pw
