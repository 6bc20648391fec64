// SPDX-License-Identifier: MIT
// The cost of making the speaker's sound on the device's thread: a chunk of 10 ms at 48 kHz, in
// a silence and while a tone sounds.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "hosts/common/tonerenderer.h"

namespace pw::bench {
namespace {

constexpr int rate = 48000;
constexpr std::size_t chunk = 480;
constexpr uint64_t chunk_us = 10000;

void soundchunk(benchmark::State& state) {
    const bool tone = state.range(0) != 0;
    auto synth = std::make_unique<tonerenderer>(rate, 5000);
    std::array<int16_t, chunk> out{};
    speaker spk;
    uint64_t now = 0;
    // The game a chunk ahead, as in play: the tone on from the start, retuned now and then.
    auto post = [&] {
        now += chunk_us;
        spk.settime(now);
        if (tone) spk.sound(now % 1000000 < 500000 ? 1200 : 1500);
        synth->post(spk, now);
        spk.drain();
    };
    post();
    post();
    for (auto _ : state) {
        post();
        synth->render(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(soundchunk)->Arg(0)->Arg(1)->ArgName("tone");

} // namespace
} // namespace pw::bench
