// SPDX-License-Identifier: MIT
// The step pool on its own, built with ThreadSanitizer: every index of a batch is done once,
// and what the threads wrote is seen by the caller when run returns, whatever the threads'
// timing (back to back, asleep between batches, one of them slow); a pool closed at once
// ends; a forked child neither joins nor waits for its parent's threads; an idle pool sleeps.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "asyncpool.h"
#include "steppool.h"

using pw::py::steppool;

namespace {

// Runs one batch of n over a plain array, written by whichever thread takes each index: a
// second write to an index, or a write the caller does not see, is TSan's to find and ours.
void checkbatch(steppool& pool, size_t n, const std::function<void(size_t)>& each = {}) {
    std::vector<uint32_t> hits(n, 0);
    pool.run(n, [&](size_t first, size_t last) {
        ASSERT_LT(first, last);
        ASSERT_LE(last, n);
        for (size_t i = first; i < last; ++i) {
            if (each) each(i);
            ++hits[i];
        }
    });
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(hits[i], 1u) << "index " << i << " of " << n;
}

double cpuseconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST(steppool, every_index_once_in_batches_of_every_size) {
    for (const int threads : {1, 2, 3, 8}) {
        steppool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        for (const size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{8}, size_t{9},
                               size_t{64}, size_t{257}, size_t{1000}})
            for (int again = 0; again < 20; ++again) checkbatch(pool, n);
    }
}

TEST(steppool, workers_that_fell_asleep_wake_for_the_next_batch) {
    steppool pool(4);
    for (int i = 0; i < 20; ++i) {
        checkbatch(pool, 100);
        // Past the spin: the workers are asleep in the kernel when the next batch comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(steppool, a_slow_run_holds_up_nothing_but_itself) {
    steppool pool(4);
    // Slice 0 is indices 0 to 15. The run with index 0 waits until another thread has done a
    // later index of that slice: a pool that left a slice to whoever holds it would wait the
    // whole deadline here. Whoever takes index 0 (its owner, the caller, or a thread that took
    // it over) is the slow one; what the others did before it began counts too.
    std::array<std::atomic<std::thread::id>, 16> doneby{};
    bool waited = false;
    const auto another = [&] {
        for (size_t i = 1; i < doneby.size(); ++i) {
            const std::thread::id t = doneby[i].load();
            if (t != std::thread::id{} && t != std::this_thread::get_id()) return true;
        }
        return false;
    };
    checkbatch(pool, 64, [&](size_t i) {
        if (i == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!another() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited = another();
        } else if (i < doneby.size()) {
            doneby[i].store(std::this_thread::get_id());
        }
    });
    EXPECT_TRUE(waited) << "nobody took the rest of a slice whose holder was busy";
}

TEST(steppool, a_pool_closed_at_once_ends) {
    for (int i = 0; i < 200; ++i) {
        steppool a(2);
        steppool b(4);
        if (i % 2) checkbatch(b, 5);
    }
}

TEST(steppool, an_idle_pool_gives_its_cores_back) {
    steppool pool(8);
    checkbatch(pool, 64);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the spin
    const double before = cpuseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Seven spinning workers would take 2.1 s of CPU here; sleeping ones take next to none.
    EXPECT_LT(cpuseconds() - before, 0.15);
}

TEST(steppool, a_forked_child_uses_or_drops_the_pool_without_its_parents_threads) {
    for (const bool use : {false, true}) {
        auto pool = std::make_unique<steppool>(4);
        checkbatch(*pool, 100);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (use)
                for (int i = 0; i < 10; ++i) checkbatch(*pool, 100);
            pool.reset();
            steppool fresh(3);
            checkbatch(fresh, 50);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        checkbatch(*pool, 100); // the parent's threads serve on
    }
}

// The asynchronous pool: games sent in any order come back once each, in batches of the size
// asked, with what their threads wrote; none is lost or doubled across many rounds, a drain
// drops what was in flight, and a pool dropped with games in flight ends.
TEST(asyncpool, every_game_sent_comes_back_once_in_whole_batches) {
    for (const int threads : {1, 3, 8})
        for (const size_t batch : {size_t{1}, size_t{3}, size_t{8}}) {
            constexpr size_t games = 8;
            std::vector<uint32_t> steps(games, 0); // each game's own count, by its thread
            pw::py::asyncpool pool(
                threads, games, batch, batch * 8, [&](uint32_t g) { ++steps[g]; },
                [&](uint32_t g, uint8_t* block, size_t k) {
                    const uint64_t v = (uint64_t{g} << 32) | steps[g];
                    std::memcpy(block + 8 * k, &v, 8);
                });
            std::vector<uint32_t> all(games);
            for (uint32_t g = 0; g < games; ++g) all[g] = g;
            pool.send(all.data(), games);
            std::vector<uint32_t> seen(games, 0);
            for (int round = 0; round < 300; ++round) {
                ASSERT_GE(pool.pending(), batch);
                const std::unique_ptr<uint8_t[]> block = pool.recv();
                std::vector<uint32_t> back;
                for (size_t k = 0; k < batch; ++k) {
                    uint64_t v = 0;
                    std::memcpy(&v, block.get() + 8 * k, 8);
                    const auto g = static_cast<uint32_t>(v >> 32);
                    ASSERT_LT(g, games);
                    EXPECT_EQ(static_cast<uint32_t>(v), ++seen[g]) << "game " << g;
                    back.push_back(g);
                }
                if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                pool.send(back.data(), back.size());
            }
            pool.drain();
            EXPECT_EQ(pool.pending(), 0u);
            pool.send(all.data(), games); // in flight as the pool is dropped
        }
}

// Each game has a thread of its own to go to, but a thread held up in one slow game holds up
// only that game: the rest of its games are stepped by the others (here by the caller, while
// it waits for a batch).
TEST(asyncpool, a_slow_game_holds_up_nothing_but_itself) {
    constexpr size_t games = 4; // the caller's 0 and 1, the worker's 2 and 3
    constexpr uint32_t slow = 2;
    pw::py::asyncpool pool(
        2, games, 1, 4,
        [&](uint32_t g) {
            if (g == slow) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        },
        [&](uint32_t g, uint8_t* block, size_t) { std::memcpy(block, &g, 4); });
    const std::array<uint32_t, games> all{0, 1, 2, 3};
    pool.send(all.data(), games);
    std::vector<uint32_t> order;
    for (size_t k = 0; k < games; ++k) {
        const std::unique_ptr<uint8_t[]> block = pool.recv();
        uint32_t g = 0;
        std::memcpy(&g, block.get(), 4);
        order.push_back(g);
    }
    EXPECT_EQ(order.back(), slow);
}
