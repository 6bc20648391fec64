// SPDX-License-Identifier: MIT
// The step pool under ThreadSanitizer: batches of every size on every number of threads, each
// index done exactly once a batch and the callers' writes seen after run(); pools dropped at
// once after they are made, and between batches while the workers spin or sleep (the forked
// child's pool is tested from Python: ThreadSanitizer does not follow a fork with threads).
// Exits non-zero on a fault; ThreadSanitizer ends it on a race.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "steppool.h"

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "steppool_race: %s\n", what);
        ++failures;
    }
}

// Every index of every batch done once, and what the workers wrote seen by the caller.
void batches(int threads, size_t n, int rounds) {
    pw::py::steppool pool(threads);
    std::vector<int> done(n, 0);
    for (int r = 0; r < rounds; ++r) {
        pool.run(n, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) done[i] += 1;
        });
        for (size_t i = 0; i < n; ++i)
            if (done[i] != r + 1) return expect(false, "an index was done twice or not at all");
        // Now and then a pause long enough for the workers to go to sleep.
        if (r % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

int main() {
    for (int threads : {1, 2, 3, 4, 8})
        for (size_t n : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{1000}})
            batches(threads, n, 400);
    // Dropped at once, and after one batch: the workers may not have run yet.
    for (int i = 0; i < 300; ++i) {
        pw::py::steppool a(2);
        pw::py::steppool b(4);
        int x = 0;
        b.run(1, [&](size_t, size_t) { ++x; });
        expect(x == 1, "a one-game batch was not done once");
    }
    if (failures == 0) std::puts("steppool_race: every batch done once");
    return failures == 0 ? 0 : 1;
}
