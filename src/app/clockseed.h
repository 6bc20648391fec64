// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <ctime>

namespace pw {

// The seed the game uses when none is given: the low 16 bits of the calendar time, as the
// original seeded its generator from the clock.
inline uint16_t clockseed() {
    return static_cast<uint16_t>(std::time(nullptr) & 0xffff);
}

} // namespace pw
