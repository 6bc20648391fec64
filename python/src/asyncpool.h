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

// Threads that step games one at a time as their actions come, and hand back the first ones
// to finish in batches of a fixed size: EnvPool's asynchronous form. The caller sends the games
// it has actions for and goes on with its own work; the threads step them meanwhile, and the
// caller's own thread steps queued games too while it waits for a batch (threads counts it, as
// the step pool's does: 1 makes no thread, and the caller steps every game in recv).
//
// A game sent goes to the queue of the thread that stepped it last, so that in the common case
// it is stepped where its state already is, in that core's caches (at first the games are
// dealt in contiguous slices, the caller's first). A thread whose queue is empty takes games
// from the others' queues, one at a time, so no thread waits while games are queued anywhere;
// a game taken stays with its taker, so work moves, once, to the threads with time for it.
//
// A game's outcome goes straight into the block of the batch it finishes in, at the place it
// finishes at: the k-th game to finish is in batch k / size, at k % size. A block is handed to
// the caller whole, as the memory of the arrays it returns, and a fresh one takes its place.
//
// The caller sends a game only when it is not in flight (sent and not yet received): so no
// more than games are ever queued or finished unreceived, and the rings below never overrun.
class asyncpool {
  public:
    // step(game) plays a game; place(game, block, slot) writes its outcome into a block.
    using stepper = std::function<void(uint32_t)>;
    using placer = std::function<void(uint32_t, uint8_t*, size_t)>;

    asyncpool(int threads, size_t games, size_t batch, size_t blockbytes, stepper step,
              placer place);
    ~asyncpool();
    asyncpool(const asyncpool&) = delete;
    asyncpool& operator=(const asyncpool&) = delete;

    int threads() const { return static_cast<int>(nthreads); }
    size_t batch() const { return size; }
    // Games sent and not yet received.
    size_t pending() const { return sent - received; }

    // In a forked child, the first call makes threads of the child's own and drops what was in
    // flight at the fork (the parent's threads had it), and says so; false elsewhere.
    bool afterfork();
    // Queues these games, none of them in flight, to be stepped.
    void send(const uint32_t* ids, size_t count);
    // Waits for the next batch to be whole and hands over its block; pending() >= batch().
    std::unique_ptr<uint8_t[]> recv();
    // Waits until every game sent has finished, and drops what they gave.
    void drain();

  private:
    // One thread's queue: ids written by the caller, taken by that thread or, when idle, by
    // another; on lines of their own so that the threads do not share them.
    struct alignas(64) lane {
        std::atomic<uint64_t> queued{0}; // ids written so far
        alignas(64) std::atomic<uint64_t> taken{0};
        std::unique_ptr<std::atomic<uint32_t>[]> ids;
    };

    void startworkers();
    void workerloop(size_t self, uint32_t seen);
    // Steps these games, taken by thread self, and hands out their outcomes.
    void play(size_t self, const uint32_t* ids, size_t count);
    // Takes up to most queued games into ids, from thread self's own queue first; returns how
    // many.
    size_t claim(size_t self, uint32_t* ids, size_t most);
    size_t claimfrom(lane& from, uint32_t* ids, size_t most, size_t share);
    bool anyqueued() const;
    void finish(uint32_t game);
    void waitfor(std::atomic<uint32_t>& word, uint32_t value, uint32_t how);

    const size_t nthreads;
    const size_t games, size, blockbytes;
    const size_t rings; // blocks in the ring: enough for every game in flight
    stepper step;
    placer place;
    crew workers; // their word is bumped at each send

    std::unique_ptr<lane[]> lanes; // a thread's each, the caller's first
    std::vector<uint64_t> counts;  // the caller's, for send: ids for each lane
    // The thread that stepped each game last: written by it before the game finishes, read by
    // the caller's send after the game is received.
    std::unique_ptr<size_t[]> where;

    // The batches: each ring place's block and how many games it holds so far.
    alignas(64) std::atomic<uint64_t> finishing{0}; // places handed out so far
    std::atomic<uint64_t> base{0};                  // the place of the first batch's first game
    std::unique_ptr<std::atomic<uint8_t*>[]> blocks;
    std::unique_ptr<std::atomic<uint32_t>[]> filled;
    alignas(64) std::atomic<uint32_t> finished{0}; // games finished, for drain to wait on
    std::atomic<uint32_t> callerasleep{0};

    // The caller's own counts.
    uint64_t sent = 0, received = 0, nextbatch = 0;
};

} // namespace pw::py
