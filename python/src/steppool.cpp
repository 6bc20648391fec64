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
        workers.stop(); // the threads made before the one that could not be
        throw;
    }
}

steppool::~steppool() {
    if (workers.forked())
        forgetworkers();
    else
        workers.stop();
}

void steppool::startworkers() {
    workers.start(size_t(nthreads),
                  [this](size_t i, uint32_t first) { workerloop(static_cast<int>(i), first); });
}

void steppool::forgetworkers() {
    workers.forget();
    // What the parent's threads were doing at the fork is nobody's business here.
    for (int i = 0; i < nthreads; ++i) slices[size_t(i)].left.store(0, std::memory_order_relaxed);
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
    if (workers.forked()) {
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
    workers.publish();

    done.fetch_add(drain(0), std::memory_order_acq_rel);
    waituntil(done, count, callerasleep, 1);
}

void steppool::workerloop(int self, uint32_t seen) {
    for (;;) {
        uint32_t now = seen;
        if (!spinuntil([&] { return (now = workers.now()) != seen; })) now = workers.sleep(seen);
        if (workers.stopping()) return;
        seen = now;
        if (const uint32_t did = drain(self)) finishbatch(did);
    }
}

} // namespace pw::py
