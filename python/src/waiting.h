// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace pw::py {

// How the module's threads wait for each other: a short spin, longer than a learner's Python
// takes between two steps and than a run of a few games takes, then a sleep in the kernel, so
// that threads nobody gives work soon give their cores back.
inline constexpr auto spintime = std::chrono::microseconds(100);

void relax();

// Spins until ready() or the spin time is over; returns ready()'s last answer.
template <class F> bool spinuntil(F ready) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + spintime;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            relax();
        }
        if (clock::now() >= until) return ready();
    }
}

// Sleeps while word holds value, or until woken: the caller looks again either way.
void sleepwhile(std::atomic<uint32_t>& word, uint32_t value);
void wakeall(std::atomic<uint32_t>& word);

// How many times this process is a forked child of the one that loaded the module: threads
// made before the last fork are not in this process.
unsigned forkcount();
// Lets go of threads that a forked child holds from its parent: they are not here, so they are
// neither joined nor detached (their memory may be another thread's by now), nor destroyed
// while joinable; they are kept, reachable, for as long as the process lives.
void forgetthreads(std::vector<std::thread>& threads);

} // namespace pw::py
