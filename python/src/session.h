// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/gameinplay.h"
#include "app/keyscript.h"
#include "app/outputfile.h"
#include "game/gamestate.h"
#include "hosts/headless/headless.h"
#include "pictures.h"

namespace pw::py {

// The six things a player of the game can do: a key of the game, or none.
enum class action : int { noop, left, right, fire, buyball, balloff };
inline constexpr int actioncount = 6;
uint8_t actionkey(action a); // 0 for noop

// How a learner plays the game: none of it changes the game, only which keys reach it and when
// the episode ends. The defaults are the exact game: every step types its own action's key.
struct settings {
    int frameskip = 1;
    uint64_t maxframes = 0; // the episode is truncated at that frame; 0: never
    uint64_t maxsteps = 0;  // ... or after that many of the learner's steps; 0: never
    uint64_t walls = 0;     // the episode terminates when that many walls are cleared; 0: never
    // Randomness as the Arcade Learning Environment gives it: with this chance a step types the
    // last step's key instead of its own (sticky actions), and a new game begins with from 0 to
    // noopmax steps of no key, both drawn from the session's own generator.
    double sticky = 0;
    int noopmax = 0;
};

// SplitMix64's next number from its 64-bit state: the module's one generator, for the seeds a
// vector of games is given and for each session's draws.
inline uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// The session's generator of those draws (SplitMix64), seeded by the seed a reset is given, so
// that a seed repeats its episode exactly, sticky keys and no-op start included.
class chance {
  public:
    void seed(uint64_t key) { state = key ^ 0x6a09e667f3bcc909u; }
    uint64_t next() { return splitmix64(state); }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    // 0 to n - 1.
    uint64_t below(uint64_t n) {
        return static_cast<uint64_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
    }

  private:
    uint64_t state = 0;
};

// What one step did.
struct stepresult {
    int64_t reward = 0;      // the score's change
    bool terminated = false; // the game quit (a q typed with keys()), or the walls were cleared
    bool truncated = false;  // the frame limit was reached
};

// One game as a learner drives it, on the game in play and the headless host: steps of frameskip
// frames, each beginning with the key of its action and ending at the pause of its last frame,
// where the screen shows what the player sees: both balls drawn. The rest of that frame (the balls'
// moves) is played at the start of the next step, so the picture needs no copy. What the native
// program writes of the same game (its trace, its demo, its screenshot) comes out byte for byte the
// same.
class session {
  public:
    explicit session(const settings& how);
    // A trace being written is put in place, as at the game's end.
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // A new game with this seed, as the program starts one: everything reset, no frame played
    // but the no-op start's. With a key, the draws of sticky actions and no-op starts start
    // afresh from it; without, they go on from the last.
    void reset(uint16_t seed);
    void reset(uint16_t seed, uint64_t key);
    // Plays one step of the learner's; the game must not have ended.
    stepresult step(action a);
    // Types raw key codes into the keyboard now: they wait there for the next frame, as keys
    // typed between two frames do. Returns how many entered (a full buffer drops the rest).
    size_t typekeys(const uint8_t* codes, size_t count);
    // Plays the rest of the frame held at its pause, so that the game's last frame is whole
    // (its trace line written, a demo of it ends with it); and puts a trace file in place.
    // Returns false with the reason when the trace could not be written.
    bool finish(std::string& error);

    // From now on, reset() starts a replay of this demo: its keys at their frames and no others.
    void replay(uint16_t seed, std::vector<scriptedkey> keys);
    bool replaying() const { return replayed; }

    // The screen as the player sees it after the last step: the pause of its last frame, or,
    // when that frame cleared the wall (a frame with no pause), the last pause before it.
    const uint8_t* shown() const { return pf().scr.pixels().data(); }
    const screen& shownscreen() const { return pf().scr; }
    // The last step's picture of another kind, made on request.
    void makepicture(picture kind, uint8_t* out) const;

    const gamestate& state() const { return play.state(); }
    uint16_t seed() const { return gameseed; }
    // Frames begun since the reset; the last one may be held at its pause.
    uint64_t frame() const { return frames; }
    uint32_t score() const { return state().score; }
    bool ended() const { return over; }
    const settings& rules() const { return how; }

    // The native trace line of the newest frame that has ended, with its newline; empty before
    // the first. Traced into a file too once trace() is called, until finish() or reset().
    std::string traceline() const;
    bool trace(const std::string& path, std::string& error);
    // The demo of the game so far: its seed, every key that entered, the last frame begun.
    std::string demotext() const;

  private:
    platform& pf() { return machine; }
    const platform& pf() const { return machine; }
    stepresult play1(action a);
    void noopstart();
    void beginframe(uint8_t key);
    void endframe(frameoutcome outcome);
    bool clearmaycome() const;
    // As many walls cleared as settings::walls asks: the episode's natural end.
    bool walled() const { return how.walls != 0 && cleared >= how.walls; }
    void keeppause();
    void showkept();
    void restorelive();

    platform machine;
    headlesshost host{false, 60};
    gameinplay play{machine, host};
    settings how;
    chance draws;
    action last = action::noop; // the key the last step typed, for sticky actions
    uint16_t gameseed = 0;
    uint64_t frames = 0;
    uint64_t steps = 0;   // the learner's steps since the reset
    uint64_t cleared = 0; // walls cleared since the reset
    bool held = false;    // the last frame waits at its pause
    bool over = false;    // terminated or truncated: reset before stepping again
    bool quit = false;
    bool replayed = false;

    // The newest frame that ended, for its trace line, formatted only when asked for.
    uint64_t endedframe = 0;
    frameoutcome endedoutcome = frameoutcome::next;
    gamestate endedstate;
    outputfile tracefile;

    // Every key that entered the keyboard, with the frame at whose start it waited.
    std::vector<scriptedkey> entered;
    std::vector<scriptedkey> script; // a replay's

    // The last pause's picture, kept when the next frame might clear the wall and so show no
    // pause of its own; while it is shown the game's own screen waits in the same buffer.
    std::unique_ptr<screen::pixels_t> kept;
    uint64_t keptframe = 0;
    bool swapped = false;
};

} // namespace pw::py
