// SPDX-License-Identifier: MIT
#include "asyncpool.h"

#include <algorithm>

#include "waiting.h"

namespace pw::py {

asyncpool::asyncpool(int threads, size_t games, size_t batch, size_t blockbytes, stepper step,
                     placer place)
    : nthreads(size_t(std::max(1, threads))), games(games), size(std::max<size_t>(1, batch)),
      blockbytes(blockbytes), rings((games + size - 1) / size + 1), step(std::move(step)),
      place(std::move(place)), lanes(std::make_unique<lane[]>(nthreads)), counts(nthreads, 0),
      where(std::make_unique<size_t[]>(games)),
      blocks(std::make_unique<std::atomic<uint8_t*>[]>(rings)),
      filled(std::make_unique<std::atomic<uint32_t>[]>(rings)) {
    // Each game starts with one thread, in contiguous slices; each queue can hold every game.
    for (uint32_t g = 0; g < games; ++g) where[g] = size_t(uint64_t{g} * nthreads / games);
    for (size_t t = 0; t < nthreads; ++t)
        lanes[t].ids = std::make_unique<std::atomic<uint32_t>[]>(games);
    for (size_t r = 0; r < rings; ++r) blocks[r].store(new uint8_t[blockbytes]);
    try {
        startworkers();
    } catch (...) {
        workers.stop();
        for (size_t r = 0; r < rings; ++r) delete[] blocks[r].load();
        throw;
    }
}

asyncpool::~asyncpool() {
    if (workers.forked())
        workers.forget();
    else
        workers.stop();
    for (size_t r = 0; r < rings; ++r) delete[] blocks[r].load();
}

void asyncpool::startworkers() {
    workers.start(nthreads, [this](size_t i, uint32_t first) { workerloop(i, first); });
}

bool asyncpool::afterfork() {
    if (!workers.forked()) return false;
    // The parent's threads are not here, nor is their work: what was in flight at the fork is
    // dropped and the counts start again.
    workers.forget();
    for (size_t t = 0; t < nthreads; ++t) {
        lanes[t].queued.store(0);
        lanes[t].taken.store(0);
    }
    finishing.store(0);
    base.store(0);
    finished.store(0);
    callerasleep.store(0);
    for (size_t r = 0; r < rings; ++r) filled[r].store(0);
    sent = received = nextbatch = 0;
    startworkers();
    return true;
}

void asyncpool::send(const uint32_t* ids, size_t count) {
    if (count == 0) return;
    for (size_t t = 0; t < nthreads; ++t)
        counts[t] = lanes[t].queued.load(std::memory_order_relaxed);
    for (size_t k = 0; k < count; ++k) {
        const size_t t = where[ids[k]];
        lanes[t].ids[counts[t]++ % games].store(ids[k], std::memory_order_relaxed);
    }
    sent += count;
    for (size_t t = 0; t < nthreads; ++t)
        if (counts[t] != lanes[t].queued.load(std::memory_order_relaxed))
            lanes[t].queued.store(counts[t], std::memory_order_seq_cst);
    workers.publish();
}

size_t asyncpool::claimfrom(lane& from, uint32_t* ids, size_t most, size_t share) {
    uint64_t first = from.taken.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t until = from.queued.load(std::memory_order_acquire);
        if (first >= until) return 0;
        const size_t k = std::min(most, std::max<size_t>(1, size_t(until - first) / share));
        // Read before the claim: while the claim is not made, no id read here can have been
        // written over (that needs more than games queued).
        for (size_t j = 0; j < k; ++j)
            ids[j] = from.ids[(first + j) % games].load(std::memory_order_relaxed);
        if (from.taken.compare_exchange_weak(first, first + k, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            return k;
    }
}

size_t asyncpool::claim(size_t self, uint32_t* ids, size_t most) {
    // Its own games a few at a time; another's one at a time, leaving that thread the rest.
    if (const size_t k = claimfrom(lanes[self], ids, most, 2)) return k;
    for (size_t d = 1; d < nthreads; ++d)
        if (const size_t k = claimfrom(lanes[(self + d) % nthreads], ids, 1, 1)) return k;
    return 0;
}

bool asyncpool::anyqueued() const {
    for (size_t t = 0; t < nthreads; ++t)
        if (lanes[t].taken.load(std::memory_order_relaxed) <
            lanes[t].queued.load(std::memory_order_acquire))
            return true;
    return false;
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

void asyncpool::play(size_t self, const uint32_t* ids, size_t count) {
    for (size_t j = 0; j < count; ++j) {
        // Written only when it changes hands, so that threads do not write the same lines.
        if (where[ids[j]] != self) where[ids[j]] = self;
        step(ids[j]);
        finish(ids[j]);
    }
}

void asyncpool::workerloop(size_t self, uint32_t seen) {
    constexpr size_t most = 8;
    uint32_t ids[most];
    for (;;) {
        if (workers.stopping()) return;
        const uint32_t now = workers.now();
        if (const size_t k = claim(self, ids, most)) {
            play(self, ids, k);
            continue;
        }
        if (now != seen) {
            seen = now;
            continue;
        }
        if (spinuntil([&] { return workers.now() != seen || anyqueued(); })) continue;
        workers.sleep(seen);
    }
}

void asyncpool::waitfor(std::atomic<uint32_t>& word, uint32_t value, uint32_t how) {
    // The caller's thread is one of the pool's while it waits: it steps queued games too.
    uint32_t ids[2];
    while (word.load(std::memory_order_acquire) != value)
        if (const size_t k = claim(0, ids, 2)) {
            play(0, ids, k);
        } else {
            break;
        }
    waituntil(word, value, callerasleep, how);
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
