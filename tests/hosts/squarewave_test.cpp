// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hosts/audiomeasure.h"
#include "hosts/common/squarewave.h"

namespace pw {
namespace {

constexpr double rate = 48000;
constexpr double amp = 6000;

std::vector<int16_t> rendertone(double hz, std::size_t n) {
    squarewave w(rate, amp);
    w.tune(0, hz);
    std::vector<int16_t> out(n);
    std::size_t got = 0;
    while (got < n) got += w.render(double(n + 64), out.data() + got, n - got);
    return out;
}

// A square wave drawn sample by sample, the way a plain speaker emulation would.
std::vector<int16_t> naivetone(double hz, std::size_t n) {
    std::vector<int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::fmod(double(i) * hz / rate, 1.0) < 0.5 ? int16_t(amp) : int16_t(-amp);
    return out;
}

struct spurs {
    double fundamental;  // magnitude at the tone
    double worst;        // strongest line below 20 kHz that is not an odd harmonic
    double third, fifth; // magnitudes at the 3rd and 5th harmonic
};

spurs analyse(const std::vector<int16_t>& s, double hz) {
    const std::size_t n = 1 << 16;
    std::vector<double> x(s.begin() + 2000, s.begin() + 2000 + static_cast<std::ptrdiff_t>(n));
    const auto m = measure::spectrum(x);
    const double binhz = rate / double(n);
    // A line's strength: the power of its window's main lobe, whatever its place between bins.
    auto peak = [&](double f) {
        const auto c = static_cast<std::size_t>(std::lround(f / binhz));
        double p = 0;
        for (std::size_t k = c - 4; k <= c + 4; ++k) p += m[k] * m[k];
        return std::sqrt(p);
    };
    spurs r{peak(hz), 0, peak(3 * hz), peak(5 * hz)};
    for (std::size_t k = 0; k < m.size(); ++k) {
        const double f = double(k) * binhz;
        if (f < 30 || f > 20000) continue;
        // Lines of the wave itself: odd multiples of the tone.
        const double h = std::round((f / hz - 1) / 2) * 2 + 1;
        if (h >= 1 && std::abs(f - h * hz) < 12) continue;
        r.worst = std::max(r.worst, m[k]);
    }
    return r;
}

double db(double ratio) {
    return 20 * std::log10(ratio);
}

TEST(SquareWave, TheHighestToneHasNoAudibleAliasing) {
    const double hz = 1193181.0 / 995; // the sweep's last tone, 1199.18 Hz
    const spurs bandlimited = analyse(rendertone(hz, 80000), hz);
    EXPECT_LT(db(bandlimited.worst / bandlimited.fundamental), -70);
    // The measure can see aliasing: a wave drawn sample by sample has it.
    const spurs naive = analyse(naivetone(hz, 80000), hz);
    EXPECT_GT(db(naive.worst / naive.fundamental), -45);
}

TEST(SquareWave, HasTheHarmonicsOfASquareWave) {
    for (double hz : {1193181.0 / 994, 1193181.0 / 3000, 1193181.0 / 16000}) {
        const spurs s = analyse(rendertone(hz, 80000), hz);
        EXPECT_NEAR(db(s.third / s.fundamental), db(1.0 / 3), 0.3) << hz;
        EXPECT_NEAR(db(s.fifth / s.fundamental), db(1.0 / 5), 0.3) << hz;
    }
}

TEST(SquareWave, SoundsAtTheFrequencyAsked) {
    for (uint32_t divisor : {994u, 995u, 62799u, 1193181u / 600}) {
        const double hz = 1193181.0 / divisor;
        const auto s = rendertone(hz, 96000);
        EXPECT_NEAR(measure::frequency(s, 1000, s.size(), rate), hz, 0.01) << divisor;
    }
}

TEST(SquareWave, StartsAndStopsWithNoStepLargerThanItsOwnEdges) {
    squarewave w(rate, amp);
    std::vector<int16_t> out(6000);
    std::size_t got = w.render(1000.3, out.data(), out.size());
    w.tune(1000.3, 1200);
    got += w.render(4000.7, out.data() + got, out.size() - got);
    w.stop(4000.7);
    got += w.render(6100, out.data() + got, out.size() - got);
    ASSERT_EQ(got, out.size());
    auto biggeststep = [&](std::size_t from, std::size_t to) {
        int d = 0;
        for (std::size_t i = from + 1; i < to; ++i) d = std::max(d, std::abs(out[i] - out[i - 1]));
        return d;
    };
    const int own = biggeststep(2000, 3500);
    EXPECT_GT(own, 0);
    EXPECT_LE(biggeststep(900, 1100), own);
    EXPECT_LE(biggeststep(3900, 4100), own);
    // Silence before the start, except the step's own lead-in, and after the stop.
    for (std::size_t i = 0; i < 1000 - squarewave::latency(); ++i) ASSERT_EQ(out[i], 0) << i;
    for (std::size_t i = 4001 + squarewave::latency(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(w.on());
}

TEST(SquareWave, RetuningKeepsThePhase) {
    // Retuned at the same frequency, the wave is the wave never retuned.
    squarewave a(rate, amp), b(rate, amp);
    std::vector<int16_t> x(3000), y(3000);
    a.tune(0, 700);
    b.tune(0, 700);
    std::size_t got = a.render(3100, x.data(), x.size());
    std::size_t half = b.render(1234.5, y.data(), y.size());
    b.tune(1234.5, 700);
    half += b.render(3100, y.data() + half, y.size() - half);
    ASSERT_EQ(got, x.size());
    ASSERT_EQ(half, y.size());
    EXPECT_EQ(x, y);
}

} // namespace
} // namespace pw
