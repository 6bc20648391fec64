// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// The game's own time, as every host keeps it: whole frames of the chosen rate plus the steps
// of win sweeps, kept as counts so that no rounding adds up, so that the speaker's times are
// the same whichever host plays.
class gameclock {
  public:
    static constexpr uint64_t sweepstep_ns = 1'500'000;
    // The game's speed when nothing else is asked for: the frames a second it was made for.
    static constexpr int defaultfps = 60;

    explicit gameclock(int fps) : fps(static_cast<uint64_t>(fps)) {}
    void frame() { ++frames; }
    void sweepstep() { ++steps; }
    uint64_t ns() const { return frames * 1'000'000'000ull / fps + steps * sweepstep_ns; }
    uint64_t us() const { return ns() / 1000; }

  private:
    uint64_t fps;
    uint64_t frames = 0;
    uint64_t steps = 0;
};

} // namespace pw
