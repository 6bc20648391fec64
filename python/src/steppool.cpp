// SPDX-License-Identifier: MIT
#include "steppool.h"

#include <unistd.h>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pw::py {

namespace {

// Tens of microseconds of spinning: longer than a batch step, short enough that idle workers
// soon give their cores back.
constexpr int spinrounds = 4000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

steppool::steppool(int threads) : wanted(std::max(1, threads)) { start(); }

void steppool::start() {
    owner = getpid();
    // Each worker starts from the batch number as it is now, not as it is when the thread
    // first runs: a pool closed at once has bumped it by then, and a worker that took the
    // bumped number as its start would sleep through the stop and be joined for ever.
    const uint32_t first = batch.load(std::memory_order_relaxed);
    for (int i = 1; i < wanted; ++i) workers.emplace_back([this, first] { workerloop(first); });
}

void steppool::abandon() {
    // A std::thread that is neither joined nor detached ends the process when it is destroyed,
    // and the child can do neither to a thread it does not have: the objects are let go of
    // undestroyed (their memory, a few words each, is the child's only cost).
    new std::vector<std::thread>(std::move(workers));
    workers.clear();
    sleepers.store(0, std::memory_order_relaxed);
}

steppool::~steppool() {
    if (getpid() != owner) {
        abandon();
        return;
    }
    stopping.store(true, std::memory_order_seq_cst);
    batch.fetch_add(1, std::memory_order_seq_cst);
    batch.notify_all();
    for (auto& t : workers) t.join();
}

void steppool::takework(uint32_t epoch) {
    uint64_t seen = next.load(std::memory_order_acquire);
    for (;;) {
        const auto index = static_cast<uint32_t>(seen);
        if (static_cast<uint32_t>(seen >> 32) != epoch) return;
        const uint32_t n = count.load(std::memory_order_relaxed);
        if (index >= n) return;
        const uint32_t last = std::min(n, index + runlength.load(std::memory_order_relaxed));
        if (!next.compare_exchange_weak(seen, (uint64_t{epoch} << 32) | last,
                                        std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        (*job)(index, last);
        done.fetch_add(last - index, std::memory_order_acq_rel);
        seen = next.load(std::memory_order_acquire);
    }
}

void steppool::run(size_t n, const std::function<void(size_t, size_t)>& work) {
    if (n == 0) return;
    if (getpid() != owner) { // a forked child: its own threads, the parent's let go of
        abandon();
        start();
    }
    if (workers.empty()) {
        work(0, n);
        return;
    }
    job = &work;
    const auto total = static_cast<uint32_t>(n);
    count.store(total, std::memory_order_relaxed);
    // Runs of a few games: few enough claims, and enough runs for every thread.
    runlength.store(std::max<uint32_t>(1, total / (4 * static_cast<uint32_t>(threads()))),
                    std::memory_order_relaxed);
    done.store(0, std::memory_order_relaxed);
    const uint32_t epoch = batch.load(std::memory_order_relaxed) + 1;
    next.store(uint64_t{epoch} << 32, std::memory_order_release);
    // Sequentially consistent with the sleepers' count: a worker either sees this batch before
    // it sleeps or is counted here and woken.
    batch.store(epoch, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) != 0) batch.notify_all();
    takework(epoch);
    for (int i = 0; done.load(std::memory_order_acquire) != total; ++i) {
        if (i < spinrounds) {
            relax();
        } else {
            std::this_thread::yield();
        }
    }
}

void steppool::workerloop(uint32_t seen) {
    for (;;) {
        uint32_t now = seen;
        for (int i = 0; i < spinrounds && now == seen; ++i) {
            relax();
            now = batch.load(std::memory_order_acquire);
        }
        if (now == seen && !stopping.load(std::memory_order_seq_cst)) {
            sleepers.fetch_add(1, std::memory_order_seq_cst);
            batch.wait(seen, std::memory_order_seq_cst);
            sleepers.fetch_sub(1, std::memory_order_relaxed);
            now = batch.load(std::memory_order_acquire);
        }
        seen = now;
        if (stopping.load(std::memory_order_relaxed)) return;
        takework(seen);
    }
}

} // namespace pw::py
