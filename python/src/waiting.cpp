// SPDX-License-Identifier: MIT
#include "waiting.h"

#include <pthread.h>

#include <climits>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pw::py {

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

void sleepwhile(std::atomic<uint32_t>& word, uint32_t value) {
#if defined(__linux__)
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    // The kernel compares word with value before it sleeps, so a change made after the caller's
    // load makes the call return at once instead of being slept through.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
            nullptr, 0);
#else
    word.wait(value, std::memory_order_seq_cst);
#endif
}

void wakeall(std::atomic<uint32_t>& word) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
#else
    word.notify_all();
#endif
}

namespace {
std::atomic<unsigned> forksseen{0};
std::vector<std::thread>* orphans = nullptr;
} // namespace

unsigned forkcount() {
    // Registered once, at the first call, and as the child handler only, so the count rises in the
    // child and stays as it was in the parent.
    static const bool watching = pthread_atfork(nullptr, nullptr, [] {
                                     forksseen.fetch_add(1, std::memory_order_relaxed);
                                 }) == 0;
    (void)watching;
    return forksseen.load(std::memory_order_relaxed);
}

void forgetthreads(std::vector<std::thread>& threads) {
    if (!orphans) orphans = new std::vector<std::thread>;
    for (auto& t : threads) orphans->push_back(std::move(t));
    threads.clear();
}

void waituntil(std::atomic<uint32_t>& word, uint32_t value, std::atomic<uint32_t>& asleep,
               uint32_t how) {
    if (spinuntil([&] { return word.load(std::memory_order_acquire) == value; })) return;
    // Stored before word is read again, so that if the load below misses a change, whoever made it
    // can still find asleep set afterwards.
    asleep.store(how, std::memory_order_seq_cst);
    for (uint32_t now; (now = word.load(std::memory_order_seq_cst)) != value;)
        sleepwhile(word, now);
    asleep.store(0, std::memory_order_relaxed);
}

void crew::stop() {
    // Set before the bump, so a thread that wakes on the new word already finds the stop.
    stopped.store(true, std::memory_order_seq_cst);
    word.fetch_add(1, std::memory_order_seq_cst);
    wakeall(word);
    for (auto& t : threads) t.join();
    threads.clear();
}

void crew::forget() {
    forgetthreads(threads);
    // The parent's sleepers counted themselves and are not here to subtract again; a count left
    // behind would make each publish() wake nobody at the cost of a system call.
    sleepers.store(0, std::memory_order_relaxed);
}

void crew::publish() {
    word.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) != 0) wakeall(word);
}

uint32_t crew::sleep(uint32_t seen) {
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    uint32_t now;
    // Only a stop can end this loop with the word still equal to seen, so that result means
    // stopping, not new work.
    while ((now = word.load(std::memory_order_seq_cst)) == seen &&
           !stopped.load(std::memory_order_seq_cst))
        sleepwhile(word, seen);
    sleepers.fetch_sub(1, std::memory_order_relaxed);
    return now;
}

} // namespace pw::py
