// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace pw::py {

// Threads that step a batch of games together. A batch step of a few games takes microseconds,
// less than a sleeping thread takes to wake, so the workers spin for a while on the batch's
// number before they sleep: a learner that steps in a loop keeps them awake, one that thinks
// between steps lets them sleep.
//
// The games are not dealt out beforehand: every thread, the caller's too, takes the next few
// until none are left. On a machine busy with other work a worker may not run for a while;
// the others then do its share instead of waiting for it, and a batch is never slower than
// the caller alone.
//
// A process forked from the one that made the pool has none of its threads: there the pool
// never joins nor waits for them (the child's first batch starts threads of its own, and its
// end lets the parent's go unjoined).
class steppool {
  public:
    // threads counts the caller's thread: 1 makes no thread at all.
    explicit steppool(int threads);
    ~steppool();
    steppool(const steppool&) = delete;
    steppool& operator=(const steppool&) = delete;

    int threads() const { return wanted; }

    // Calls work(first, last) on runs of [0, n) until all of it is done, on every thread.
    void run(size_t n, const std::function<void(size_t, size_t)>& work);

  private:
    void start();
    // Lets go of the threads of the process this one was forked from, which are not here.
    void abandon();
    // Serves batches numbered after seen until the pool stops.
    void workerloop(uint32_t seen);
    // Takes and does runs of the batch numbered epoch while there are any.
    void takework(uint32_t epoch);

    int wanted;
    int owner; // the process whose threads the workers are
    std::vector<std::thread> workers;
    const std::function<void(size_t, size_t)>* job = nullptr;
    std::atomic<uint32_t> count{0};
    std::atomic<uint32_t> runlength{1};
    // The batch's number in the high half, the next index to take in the low half: a thread
    // that wakes late finds another number there and takes nothing.
    std::atomic<uint64_t> next{0};
    std::atomic<uint32_t> done{0};  // indices done in this batch
    std::atomic<uint32_t> batch{0}; // the batch's number, for the workers to wait on
    std::atomic<uint32_t> sleepers{0};
    std::atomic<bool> stopping{false};
};

} // namespace pw::py
