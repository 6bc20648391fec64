// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// The runtime's linear congruential generator: a 32-bit state, results of 0 to 32767. The same
// seed always gives the same sequence, and so the same walls.
class rng {
  public:
    void srand(uint32_t seed) { state = seed; }
    int rand() {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }

  private:
    uint32_t state = 1;
};

} // namespace pw
