// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// Keeps the game's time in step with the wall clock by sleeping to absolute deadlines, so that
// the pace does not drift over a long game however long each frame's work takes. After a stall
// (the window dragged, the machine suspended) the deadlines move on instead of the game
// rushing through the frames it missed.
class pacer {
  public:
    static constexpr uint64_t stall_ns = 250'000'000;

    pacer();
    // Sleeps until the deadline of game time at_ns.
    void waituntil(uint64_t at_ns);
    // How long until the deadline of game time at_ns, 0 when it has passed; after a stall the
    // deadlines move on first. For a host that cannot sleep in place and waits in steps.
    uint64_t remaining(uint64_t at_ns);
    // Moves every later deadline on by ns: the game was paused that long.
    void hold(uint64_t ns) { origin += ns; }
    // The deadline of game time at_ns on the monotonic clock.
    uint64_t deadline(uint64_t at_ns) const { return origin + at_ns; }
    uint64_t resyncs() const { return moved; }
    // After a pause: game time at_ns is now, so the game neither rushes to catch up nor waits.
    void resume(uint64_t at_ns) { origin = now() - at_ns; }

    static uint64_t now();

  private:
    uint64_t origin;
    uint64_t moved = 0;
};

} // namespace pw
