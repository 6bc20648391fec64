// SPDX-License-Identifier: MIT
// Whole headless frames per second: the program's own run, with its options, key script and
// host, for a long game of scripted play, without trace or screenshot.
#include <benchmark/benchmark.h>

#include <random>

#include "app/options.h"
#include "app/run.h"
#include "hosts/headless/headless.h"

namespace pw::bench {
namespace {

constexpr uint64_t runframes = 2000000;

// A key about every eighth frame: the paddle sent left and right, lasers, the second ball
// bought and switched off.
std::vector<scriptedkey> scriptedplay() {
    std::vector<scriptedkey> keys;
    std::minstd_rand rnd(31337);
    static constexpr char pool[] = "jjjjllllkkkkddda";
    for (uint64_t f = 1; f <= runframes; f += 1 + rnd() % 15)
        keys.push_back({f, static_cast<uint8_t>(pool[rnd() % (sizeof pool - 1)])});
    return keys;
}

void headlessrun(benchmark::State& state) {
    options opt;
    opt.headless = true;
    opt.seed = 4711;
    opt.frames = runframes;
    opt.keys = scriptedplay();
    for (auto _ : state) {
        headlesshost host(false, 60);
        if (rungame(opt, host) != 0) state.SkipWithError("the run failed");
    }
    state.SetItemsProcessed(
        static_cast<int64_t>(static_cast<uint64_t>(state.iterations()) * runframes));
}
BENCHMARK(headlessrun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace pw::bench
