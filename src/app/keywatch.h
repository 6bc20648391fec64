// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "platform/keyboard.h"

namespace pw {

// Finds the keys that entered the keyboard buffer since the last look, for a recording. They are
// the newest of those waiting, since the game reads keys only before any of them can enter
// within a frame.
class keywatch {
  public:
    // Calls took(code) for each new code, oldest first.
    template <class F> void take(const keyboard& kbd, F&& took) {
        const uint64_t fresh = kbd.entered() - seen;
        seen = kbd.entered();
        const int waiting = kbd.waiting();
        // Keys that came since the last look and are still waiting; none can have been read yet.
        const int count =
            fresh < static_cast<uint64_t>(waiting) ? static_cast<int>(fresh) : waiting;
        for (int i = waiting - count; i < waiting; ++i) took(kbd.peek(i));
    }
    void reset() { seen = 0; }

  private:
    uint64_t seen = 0;
};

} // namespace pw
