// SPDX-License-Identifier: MIT
// The cost of one frame of steady play, and of the two drawings that run most: the wall and
// the score text.
#include <benchmark/benchmark.h>

#include <memory>

#include "display/score.h"
#include "game/game.h"
#include "playfield/wall.h"
#include "steadyplay.h"

namespace pw::bench {
namespace {

// The same stretch of steady play from the same start, again and again: a stretch that clears
// no wall, so that the win sequence and the new wall (measured on their own) stay out of it.
constexpr int stretch = 100; // steady play clears a wall in 130 to 1100 frames

void steadyframe(benchmark::State& state) {
    struct game {
        gamestate g;
        std::unique_ptr<platform> pf = std::make_unique<platform>();
        steadyplayer player;
        uint64_t frame = 0;
        frameoutcome play() {
            player.beforeframe(g, *pf, ++frame);
            return runframe(g, *pf);
        }
        void copyfrom(const game& o) {
            g = o.g;
            pf->scr = o.pf->scr;
            pf->kbd = o.pf->kbd;
            pf->spk = o.pf->spk;
            pf->rnd = o.pf->rnd;
            frame = o.frame;
        }
    };
    // Into the middle of a game, then on to a fresh wall with the laser and the second ball on.
    game start;
    startup(start.g, *start.pf, 4711);
    newwall(start.g, *start.pf);
    for (int i = 0; i < 5000 || start.g.ms != 1 || start.g.dopple != 1; ++i)
        if (start.play() == frameoutcome::newwall) newwall(start.g, *start.pf);
    while (start.play() != frameoutcome::newwall) {
    }
    newwall(start.g, *start.pf);
    start.play();

    game run;
    uint64_t laser = 0, second = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.copyfrom(start);
        state.ResumeTiming();
        for (int i = 0; i < stretch; ++i) {
            if (run.play() != frameoutcome::next) state.SkipWithError("the stretch cleared a wall");
            laser += run.g.ms == 1;
            second += run.g.dopple == 1;
        }
        frames += stretch;
    }
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // How much of the stretch had a laser in flight and the second ball on.
    state.counters["laser"] = static_cast<double>(laser) / static_cast<double>(frames);
    state.counters["second_ball"] = static_cast<double>(second) / static_cast<double>(frames);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(steadyframe);

void buildwallcost(benchmark::State& state) {
    auto pf = std::make_unique<platform>();
    gamestate g;
    startup(g, *pf, 4711);
    for (auto _ : state) {
        buildwall(g, *pf);
        benchmark::DoNotOptimize(pf->scr.pixels().data());
    }
}
BENCHMARK(buildwallcost)->Name("buildwall");

// The score changes by one point a frame, as while the second ball drains it.
void showscorecost(benchmark::State& state) {
    auto pf = std::make_unique<platform>();
    gamestate g;
    startup(g, *pf, 4711);
    g.score = 123456;
    for (auto _ : state) {
        ++g.score;
        showscore(g, *pf);
        benchmark::DoNotOptimize(pf->scr.pixels().data());
    }
}
BENCHMARK(showscorecost)->Name("showscore");

} // namespace
} // namespace pw::bench
