// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "waiting.h"

namespace pw::py {

// Threads that step a batch of games together, the caller's thread among them.
//
// Each thread owns a contiguous slice of the batch and works through it in a few runs, taken
// from a counter of its own on a cache line of its own: in the common case no two threads
// touch the same line until each reports, once, how many games it did. A thread done with its
// slice takes runs from the others' slices, so a worker that the machine does not run for a
// while (it is shared, or has fewer cores than threads) holds up only the run it is in, never
// its whole slice.
//
// Between batches the workers spin for some tens of microseconds, longer than a learner's
// Python takes between two steps, then sleep in the kernel: a loop that steps keeps them hot,
// one that stops lets their cores go.
//
// A forked child has none of its parent's threads: a pool used there makes new ones, and one
// dropped there forgets the old ones instead of joining them.
class steppool {
  public:
    // threads counts the caller's thread: 1 makes no thread at all.
    explicit steppool(int threads);
    ~steppool();
    steppool(const steppool&) = delete;
    steppool& operator=(const steppool&) = delete;

    int threads() const { return nthreads; }

    // Calls work(first, last) on runs of [0, n) until all of it is done, on every thread; work
    // must not throw. One batch at a time: run is not called from two threads at once.
    void run(size_t n, const std::function<void(size_t, size_t)>& work);

  private:
    // What is left of one thread's slice: the first index not taken in the high half, how
    // many are left in the low half. Everything a claim needs is in the one word, so a claim
    // that succeeds is of the batch in progress, however late the thread that made it.
    struct alignas(64) slice {
        std::atomic<uint64_t> left{0};
    };

    void startworkers();
    void forgetworkers();
    // Serves the batches numbered after seen until the pool stops.
    void workerloop(int self, uint32_t seen);
    // Does runs of this thread's slice, then of the others'; returns how many indices it did.
    uint32_t drain(int self);
    void finishbatch(uint32_t did);

    int nthreads;
    std::unique_ptr<slice[]> slices;
    crew workers; // their word is the batch's number

    // Written by run before the batch is published, read by the threads after.
    std::atomic<const std::function<void(size_t, size_t)>*> job{nullptr};
    std::atomic<uint32_t> runlength{1};
    uint32_t total = 0;

    alignas(64) std::atomic<uint32_t> done{0}; // indices done in this batch
    std::atomic<uint32_t> callerasleep{0};
};

} // namespace pw::py
