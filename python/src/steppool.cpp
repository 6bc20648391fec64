// SPDX-License-Identifier: MIT
#include "steppool.h"

#include <algorithm>

#include "waiting.h"

namespace pw::py {

steppool::steppool(int threads)
    : nthreads(std::max(1, threads)), slices(std::make_unique<slice[]>(size_t(nthreads))) {
    try {
        startworkers();
    } catch (...) {
        stopworkers(); // the threads made before the one that could not be
        throw;
    }
}

steppool::~steppool() {
    if (forks != forkcount()) {
        forgetworkers();
        return;
    }
    stopworkers();
}

void steppool::stopworkers() {
    stopping.store(true, std::memory_order_seq_cst);
    batch.fetch_add(1, std::memory_order_seq_cst);
    wakeall(batch);
    for (auto& t : workers) t.join();
    workers.clear();
}

void steppool::startworkers() {
    forks = forkcount();
    // Each worker starts from the batch number as it is now, not as it is when the thread
    // first runs: a pool closed at once has bumped it by then, and a worker that took the
    // bumped number as its start would sleep through the stop and be joined for ever.
    const uint32_t first = batch.load(std::memory_order_relaxed);
    workers.reserve(size_t(nthreads - 1));
    for (int i = 1; i < nthreads; ++i)
        workers.emplace_back([this, i, first] { workerloop(i, first); });
}

void steppool::forgetworkers() {
    forgetthreads(workers);
    // What the parent's threads were doing at the fork is nobody's business here.
    for (int i = 0; i < nthreads; ++i) slices[size_t(i)].left.store(0, std::memory_order_relaxed);
    sleepers.store(0, std::memory_order_relaxed);
    done.store(0, std::memory_order_relaxed);
    callerasleep.store(0, std::memory_order_relaxed);
}

uint32_t steppool::drain(int self) {
    uint32_t did = 0;
    for (int k = 0; k < nthreads; ++k) {
        slice& s = slices[size_t((self + k) % nthreads)];
        uint64_t seen = s.left.load(std::memory_order_acquire);
        for (;;) {
            const auto left = static_cast<uint32_t>(seen);
            if (left == 0) break;
            const auto first = static_cast<uint32_t>(seen >> 32);
            const uint32_t take = std::min(left, runlength.load(std::memory_order_relaxed));
            const uint64_t rest = (uint64_t{first + take} << 32) | (left - take);
            if (!s.left.compare_exchange_weak(seen, rest, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                continue;
            // The claim is of the batch whose word it changed, and that batch's job was put in
            // place before its words were.
            (*job.load(std::memory_order_relaxed))(first, first + take);
            did += take;
            seen = rest;
        }
    }
    return did;
}

void steppool::finishbatch(uint32_t did) {
    // Read before the count goes in: once the batch is whole, the caller may start the next.
    const uint32_t whole = total;
    if (done.fetch_add(did, std::memory_order_seq_cst) + did == whole &&
        callerasleep.load(std::memory_order_seq_cst) != 0)
        wakeall(done);
}

void steppool::run(size_t n, const std::function<void(size_t, size_t)>& work) {
    if (n == 0) return;
    if (forks != forkcount()) {
        forgetworkers();
        startworkers();
    }
    if (nthreads == 1) {
        work(0, n);
        return;
    }
    const auto count = static_cast<uint32_t>(n);
    const auto threads = static_cast<uint32_t>(nthreads);
    job.store(&work, std::memory_order_relaxed);
    total = count;
    done.store(0, std::memory_order_relaxed);
    // A slice in about eight runs: few claims, and small enough pieces for the others to take
    // when its owner is late.
    runlength.store(std::max<uint32_t>(1, count / threads / 8), std::memory_order_relaxed);
    for (uint32_t k = 0; k < threads; ++k) {
        const uint32_t first = static_cast<uint32_t>(uint64_t{k} * count / threads);
        const uint32_t last = static_cast<uint32_t>(uint64_t{k + 1} * count / threads);
        slices[k].left.store((uint64_t{first} << 32) | (last - first), std::memory_order_release);
    }
    // Sequentially consistent with the sleepers' count: a worker either sees this batch before
    // it sleeps or is counted here and woken.
    batch.store(batch.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) != 0) wakeall(batch);

    done.fetch_add(drain(0), std::memory_order_acq_rel);
    if (spinuntil([&] { return done.load(std::memory_order_acquire) == count; })) return;
    callerasleep.store(1, std::memory_order_seq_cst);
    for (uint32_t now; (now = done.load(std::memory_order_seq_cst)) != count;)
        sleepwhile(done, now);
    callerasleep.store(0, std::memory_order_relaxed);
}

void steppool::workerloop(int self, uint32_t seen) {
    for (;;) {
        uint32_t now = seen;
        if (!spinuntil([&] { return (now = batch.load(std::memory_order_acquire)) != seen; })) {
            sleepers.fetch_add(1, std::memory_order_seq_cst);
            while ((now = batch.load(std::memory_order_seq_cst)) == seen &&
                   !stopping.load(std::memory_order_seq_cst))
                sleepwhile(batch, seen);
            sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
        if (stopping.load(std::memory_order_acquire)) return;
        seen = now;
        if (const uint32_t did = drain(self)) finishbatch(did);
    }
}

} // namespace pw::py
