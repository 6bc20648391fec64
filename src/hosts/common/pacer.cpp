// SPDX-License-Identifier: MIT
#include "hosts/common/pacer.h"

#include <cerrno>
#include <ctime>

namespace pw {

// Sleeps until game time, added to a movable origin, is reached on the monotonic clock. waituntil
// asks remaining first, as that may move the origin, and reads the deadline only afterwards.
uint64_t pacer::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

pacer::pacer() : origin(now()) {}

uint64_t pacer::remaining(uint64_t at_ns) {
    const uint64_t t = now();
    // 300 ms late moves the origin on by 300 ms; 100 ms late leaves it, and the game catches up by
    // not waiting.
    if (t > deadline(at_ns) + stall_ns) {
        origin = t - at_ns;
        ++moved;
        return 0;
    }
    return t < deadline(at_ns) ? deadline(at_ns) - t : 0;
}

void pacer::waituntil(uint64_t at_ns) {
    if (remaining(at_ns) == 0) return;
    const uint64_t d = deadline(at_ns);
    timespec ts{static_cast<time_t>(d / 1'000'000'000ull), static_cast<long>(d % 1'000'000'000ull)};
    // The deadline is absolute, so a sleep broken by a signal restarts without growing longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace pw
