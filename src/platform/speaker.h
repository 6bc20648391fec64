// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pw {

// The PC speaker: channel 2 of the interval timer divides its 1,193,181 Hz clock by a whole
// number, so a requested frequency f sounds as 1,193,181 / floor(1,193,181 / f) Hz.
// Every change of the speaker is recorded with the time the host has set, so that a host can
// turn the timeline into audio later. The log has a fixed size: the game allocates nothing.
class speaker {
  public:
    static constexpr uint32_t timerclock = 1193181;
    static constexpr size_t logsize = 4096;

    struct event {
        uint64_t time_us; // host time at the change
        uint32_t divisor; // 0: the speaker went off
    };

    // A frequency of 18 or less does nothing at all (its divisor would not fit the timer).
    // Otherwise the speaker is tuned, and switched on if it was off.
    void sound(int f) {
        if (f <= 18) return;
        const uint32_t d = timerclock / static_cast<uint32_t>(f);
        if (on && d == divisor) return;
        on = true;
        divisor = d;
        record(d);
    }
    void nosound() {
        if (!on) return;
        on = false;
        record(0);
    }

    bool ison() const { return on; }
    uint32_t currentdivisor() const { return on ? divisor : 0; }

    // As at power on: off, at time 0, nothing logged or lost. The log's old entries are not
    // cleared, only forgotten, so that a new game costs no pass over them.
    void reset() {
        on = false;
        divisor = 0;
        now = 0;
        count = 0;
        dropped = 0;
    }

    // The host's clock, in microseconds of the game's own time.
    void settime(uint64_t us) { now = us; }
    uint64_t time() const { return now; }

    // Events since the last drain, oldest first; changes beyond the log's size are counted as
    // lost rather than overwriting what a host has not read yet.
    size_t pending() const { return count; }
    const event& at(size_t i) const { return log[i]; }
    size_t lost() const { return dropped; }
    void drain() { count = 0; }

  private:
    void record(uint32_t d) {
        if (count == logsize) {
            ++dropped;
            return;
        }
        log[count++] = event{now, d};
    }

    bool on = false;
    uint32_t divisor = 0;
    uint64_t now = 0;
    std::array<event, logsize> log{};
    size_t count = 0;
    size_t dropped = 0;
};

} // namespace pw
