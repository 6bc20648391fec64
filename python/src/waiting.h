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

// Waits until word holds value, after a spin; while it sleeps, asleep holds how, so that whoever
// changes word knows to wake it (and what for: one waiter may wait on several words).
void waituntil(std::atomic<uint32_t>& word, uint32_t value, std::atomic<uint32_t>& asleep,
               uint32_t how);

// The threads a pool keeps beside the caller's, and the one word they wait on: bumped for each
// piece of work the pool publishes (a batch, a send) and at the stop.
class crew {
  public:
    crew() = default;
    crew(const crew&) = delete;
    crew& operator=(const crew&) = delete;

    // Makes threads 1 to n - 1, each running serve(i, first), first the word as it is now, not
    // as it is when the thread first runs: a pool stopped at once has bumped it by then, and a
    // thread that took the bumped word as its start would sleep through the stop and be joined
    // for ever.
    template <class F> void start(size_t n, F serve) {
        forks = forkcount();
        const uint32_t first = word.load(std::memory_order_relaxed);
        threads.reserve(n > 0 ? n - 1 : 0);
        for (size_t i = 1; i < n; ++i) threads.emplace_back([serve, i, first] { serve(i, first); });
    }
    // Stops the threads and joins them.
    void stop();
    // In a forked child the threads are its parent's, not here.
    bool forked() const { return forks != forkcount(); }
    // Lets go of a parent's threads (forgetthreads) and of their count of sleepers.
    void forget();

    // New work: the word bumped, sequentially consistent with the sleepers' count, so that a
    // thread either sees the work before it sleeps or is counted here and woken.
    void publish();
    uint32_t now() const { return word.load(std::memory_order_acquire); }
    bool stopping() const { return stopped.load(std::memory_order_acquire); }
    // Sleeps until the word is no longer seen, or the stop; returns the word.
    uint32_t sleep(uint32_t seen);

  private:
    alignas(64) std::atomic<uint32_t> word{0};
    std::atomic<uint32_t> sleepers{0};
    std::atomic<bool> stopped{false};
    std::vector<std::thread> threads;
    unsigned forks = 0; // the process's forks seen when the threads were made
};

} // namespace pw::py
