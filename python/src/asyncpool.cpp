// SPDX-License-Identifier: MIT
#include "asyncpool.h"

#include <algorithm>

#include "waiting.h"

namespace pw::py {

asyncpool::asyncpool(int threads, size_t games, size_t batch, size_t blockbytes, stepper step,
                     placer place)
    : nthreads(std::max(1, threads)), games(games), size(std::max<size_t>(1, batch)),
      blockbytes(blockbytes), rings((games + size - 1) / size + 1), step(std::move(step)),
      place(std::move(place)), queue(std::make_unique<std::atomic<uint32_t>[]>(games)),
      blocks(std::make_unique<std::atomic<uint8_t*>[]>(rings)),
      filled(std::make_unique<std::atomic<uint32_t>[]>(rings)) {
    for (size_t r = 0; r < rings; ++r) blocks[r].store(new uint8_t[blockbytes]);
    try {
        startworkers();
    } catch (...) {
        stopworkers();
        for (size_t r = 0; r < rings; ++r) delete[] blocks[r].load();
        throw;
    }
}

asyncpool::~asyncpool() {
    if (forks != forkcount())
        forgetthreads(workers);
    else
        stopworkers();
    for (size_t r = 0; r < rings; ++r) delete[] blocks[r].load();
}

void asyncpool::startworkers() {
    forks = forkcount();
    const uint32_t first = sends.load(std::memory_order_relaxed);
    workers.reserve(size_t(nthreads - 1));
    for (int i = 1; i < nthreads; ++i) workers.emplace_back([this, first] { workerloop(first); });
}

void asyncpool::stopworkers() {
    stopping.store(true, std::memory_order_seq_cst);
    sends.fetch_add(1, std::memory_order_seq_cst);
    wakeall(sends);
    for (auto& t : workers) t.join();
    workers.clear();
}

bool asyncpool::afterfork() {
    if (forks == forkcount()) return false;
    // The parent's threads are not here, nor is their work: what was in flight at the fork is
    // dropped and the counts start again.
    forgetthreads(workers);
    queued.store(0);
    taken.store(0);
    finishing.store(0);
    base.store(0);
    finished.store(0);
    sleepers.store(0);
    callerasleep.store(0);
    for (size_t r = 0; r < rings; ++r) filled[r].store(0);
    sent = received = nextbatch = 0;
    startworkers();
    return true;
}

void asyncpool::send(const uint32_t* ids, size_t count) {
    if (count == 0) return;
    const uint64_t at = queued.load(std::memory_order_relaxed);
    for (size_t k = 0; k < count; ++k)
        queue[(at + k) % games].store(ids[k], std::memory_order_relaxed);
    sent += count;
    queued.store(at + count, std::memory_order_seq_cst);
    sends.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) != 0) wakeall(sends);
}

size_t asyncpool::claim(uint32_t* ids, size_t most) {
    uint64_t from = taken.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t until = queued.load(std::memory_order_acquire);
        if (from >= until) return 0;
        // A few at a time, so that every thread gets some of a small send.
        const size_t left = size_t(until - from);
        const size_t k = std::min(most, std::max<size_t>(1, left / (2 * size_t(nthreads))));
        // Read before the claim: while the claim is not made, no id read here can have been
        // written over (that needs more than games queued).
        for (size_t j = 0; j < k; ++j)
            ids[j] = queue[(from + j) % games].load(std::memory_order_relaxed);
        if (taken.compare_exchange_weak(from, from + k, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
            return k;
    }
}

void asyncpool::finish(uint32_t game) {
    const uint64_t at =
        finishing.fetch_add(1, std::memory_order_acq_rel) - base.load(std::memory_order_relaxed);
    const size_t ring = size_t(at / size % rings);
    place(game, blocks[ring].load(std::memory_order_acquire), size_t(at % size));
    const uint32_t now = filled[ring].fetch_add(1, std::memory_order_seq_cst) + 1;
    finished.fetch_add(1, std::memory_order_seq_cst);
    // The caller waits for a whole batch (1) or for every game (2).
    const uint32_t asleep = callerasleep.load(std::memory_order_seq_cst);
    if (asleep == 1 && now == size) wakeall(filled[ring]);
    if (asleep == 2) wakeall(finished);
}

void asyncpool::workerloop(uint32_t seen) {
    constexpr size_t most = 8;
    uint32_t ids[most];
    for (;;) {
        if (stopping.load(std::memory_order_acquire)) return;
        const uint32_t now = sends.load(std::memory_order_acquire);
        if (const size_t k = claim(ids, most)) {
            for (size_t j = 0; j < k; ++j) {
                step(ids[j]);
                finish(ids[j]);
            }
            continue;
        }
        if (now != seen) {
            seen = now;
            continue;
        }
        if (spinuntil([&] {
                return sends.load(std::memory_order_acquire) != seen ||
                       taken.load(std::memory_order_relaxed) <
                           queued.load(std::memory_order_acquire);
            }))
            continue;
        sleepers.fetch_add(1, std::memory_order_seq_cst);
        while (sends.load(std::memory_order_seq_cst) == seen &&
               !stopping.load(std::memory_order_seq_cst))
            sleepwhile(sends, seen);
        sleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}

void asyncpool::waitfor(std::atomic<uint32_t>& word, uint32_t value, uint32_t how) {
    // The caller's thread is one of the pool's while it waits: it steps queued games too.
    uint32_t ids[2];
    while (word.load(std::memory_order_acquire) != value)
        if (const size_t k = claim(ids, 2)) {
            for (size_t j = 0; j < k; ++j) {
                step(ids[j]);
                finish(ids[j]);
            }
        } else {
            break;
        }
    if (spinuntil([&] { return word.load(std::memory_order_acquire) == value; })) return;
    callerasleep.store(how, std::memory_order_seq_cst);
    for (uint32_t now; (now = word.load(std::memory_order_seq_cst)) != value;)
        sleepwhile(word, now);
    callerasleep.store(0, std::memory_order_relaxed);
}

std::unique_ptr<uint8_t[]> asyncpool::recv() {
    const size_t ring = size_t(nextbatch % rings);
    waitfor(filled[ring], static_cast<uint32_t>(size), 1);
    // Every game of this batch is in its block, and no thread touches it again: the next game
    // to finish in this ring place is one sent after this batch is received.
    std::unique_ptr<uint8_t[]> whole(blocks[ring].exchange(new uint8_t[blockbytes]));
    filled[ring].store(0, std::memory_order_relaxed);
    ++nextbatch;
    received += size;
    return whole;
}

void asyncpool::drain() {
    waitfor(finished, static_cast<uint32_t>(sent), 2);
    // No thread is stepping now: the batches start again from the next place.
    base.store(finishing.load(std::memory_order_relaxed), std::memory_order_relaxed);
    for (size_t r = 0; r < rings; ++r) filled[r].store(0, std::memory_order_relaxed);
    nextbatch = 0;
    received = sent;
}

} // namespace pw::py
