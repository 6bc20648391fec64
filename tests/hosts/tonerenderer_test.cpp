// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "hosts/audiomeasure.h"
#include "hosts/common/tonerenderer.h"

namespace pw {
namespace {

constexpr int rate = 48000;
constexpr uint32_t margin = 5000;
constexpr double hit = 1193181.0 / 994;

double ms(std::size_t samples) {
    return double(samples) * 1000.0 / rate;
}

// A game and a device on one time line. The game runs in frames of 1/60 s and posts, at the end
// of each, what it played with the time up to which it has played; the device, whose clock runs
// `skew` off the game's, takes chunks of 10 ms, or of the sizes `chunks` names in turn (each of
// at least 10 ms less the first's).
// Kept on the heap: the speaker's log and the renderer's queue fill a wasm stack
// twice over.
struct playground {
    explicit playground(double skew = 0, int volume = tonerenderer::defaultvolume)
        : skew(skew), audio(rate, margin, volume) {}
    static constexpr double frame = 1e6 / 60;
    double skew;
    tonerenderer audio;
    speaker spk;
    std::vector<int16_t> s;
    std::vector<std::size_t> chunks{480};
    std::size_t taken = 0;
    uint64_t posted = 0;

    // The device's chunks that start before game time us, and the game's frames that end
    // before each of them.
    // A device that keeps its buffer at one level asks for each chunk when the samples before
    // its end less 10 ms have played: for even chunks, at the chunk's start.
    void deviceupto(double us) {
        for (;;) {
            const std::size_t chunk = chunks[taken % chunks.size()];
            const double now = double(s.size() + chunk - 480) * 1e6 / (rate * (1 + skew));
            if (now >= us) return;
            const auto horizon = static_cast<uint64_t>((std::floor(now / frame) + 1) * frame);
            if (horizon > posted) post(horizon);
            const std::size_t at = s.size();
            ++taken;
            s.resize(at + chunk);
            audio.render(s.data() + at, chunk);
        }
    }
    void post(uint64_t until) {
        posted = std::max(posted, until);
        audio.post(spk, posted);
        spk.drain();
    }
    void at(uint64_t us) { spk.settime(us); }
    // The game posts what it has played, all up to game time us.
    void until(uint64_t us) {
        deviceupto(double(spk.time()));
        post(us);
    }
    void finish(uint64_t us) {
        until(us);
        deviceupto(double(us));
    }
};

std::vector<measure::span> blips(const std::vector<int16_t>& s) {
    return measure::soundspans(s, 600, rate / 200); // joined over 5 ms: a 100 Hz tone is one span
}

// A run of quiet samples inside a tone longer than the wave's own zero crossings.
bool hasgap(const std::vector<int16_t>& s, const measure::span& b) {
    int quiet = 0;
    for (std::size_t i = b.from; i < b.to; ++i) {
        quiet = std::abs(s[i]) < 600 ? quiet + 1 : 0;
        if (quiet > 3) return true;
    }
    return false;
}

TEST(ToneRenderer, AHitSoundsAsA15msBlipAtTheTimersFrequency) {
    const auto held = std::make_unique<playground>();
    playground& t = *held;
    t.at(100000);
    t.spk.sound(1200);
    t.spk.nosound(); // the cell was painted in no time at all
    t.finish(300000);
    const auto b = blips(t.s);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(ms(b[0].to - b[0].from), 15, 0.7);
    EXPECT_NEAR(measure::frequency(t.s, b[0].from, b[0].to, rate), hit, 1);
    EXPECT_FALSE(hasgap(t.s, b[0]));
    EXPECT_EQ(t.audio.stats().late, 0u);
}

TEST(ToneRenderer, AHitWhileTheLastStillSoundsLengthensIt) {
    struct row {
        uint64_t second_us; // the second hit, after a first at 100 ms
        std::size_t spans;
        double first_ms; // length of the first span
    };
    for (const row& r :
         {row{100000, 1, 15}, row{108000, 1, 23}, row{114000, 1, 29}, row{133333, 2, 15}}) {
        const auto held = std::make_unique<playground>();
        playground& t = *held;
        t.at(100000);
        t.spk.sound(1200);
        t.spk.nosound();
        t.until(r.second_us);
        t.at(r.second_us);
        t.spk.sound(1200);
        t.spk.nosound();
        t.finish(400000);
        const auto b = blips(t.s);
        ASSERT_EQ(b.size(), r.spans) << r.second_us;
        EXPECT_NEAR(ms(b[0].to - b[0].from), r.first_ms, 0.7) << r.second_us;
        if (r.spans == 2) {
            EXPECT_NEAR(ms(b[1].from - b[0].from), 33.333, 0.5);
        }
    }
}

TEST(ToneRenderer, AToneOnForManyChunksPlaysWholeAsLongAsTheSpeakerIsOn) {
    const auto held = std::make_unique<playground>();
    playground& t = *held;
    t.at(50000);
    t.spk.sound(440);
    t.until(90000);
    t.until(150000);
    t.at(150000);
    t.spk.nosound();
    t.finish(300000);
    const auto b = blips(t.s);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(ms(b[0].to - b[0].from), 100, 0.7);
    EXPECT_NEAR(measure::frequency(t.s, b[0].from, b[0].to, rate), 1193181.0 / 2711, 0.05);
}

TEST(ToneRenderer, TheWinSweepRisesFrom19To1199HzAndEndsInSilence) {
    const auto held = std::make_unique<playground>();
    playground& t = *held;
    const uint64_t start = 200000;
    for (int f = 0; f < 1200; ++f) {
        t.at(start + uint64_t(f) * 1500);
        t.spk.sound(f);
        t.until(start + uint64_t(f + 1) * 1500);
    }
    t.at(start + 1200 * 1500);
    t.spk.nosound();
    t.finish(start + 1200 * 1500 + 500000);
    const auto& s = t.s;
    const auto b = measure::soundspans(s, 600, rate / 10);
    ASSERT_EQ(b.size(), 1u);
    // Silent for the first 19 steps, then on until the end of the last step, give or take what
    // the mapping may run off the game's clock.
    EXPECT_NEAR(ms(b[0].to - b[0].from), 1771.5, 1771.5 * tonerenderer::maxslew + 0.7);
    // Its pitch at a few steps: the mean over 20 steps around step f is about f Hz.
    const double begin = double(b[0].from) - 19 * 1.5 * rate / 1000;
    for (int f : {100, 300, 600, 900, 1150}) {
        const auto from = static_cast<std::size_t>(begin + (f - 10) * 1.5 * rate / 1000);
        const auto to = static_cast<std::size_t>(begin + (f + 10) * 1.5 * rate / 1000);
        EXPECT_NEAR(measure::frequency(s, from, to, rate), f, 0.02 * f + 2) << f;
    }
    for (std::size_t i = b[0].to + squarewave::latency(); i < s.size(); ++i)
        ASSERT_EQ(s[i], 0) << i;
    EXPECT_EQ(t.audio.stats().late, 0u);
}

TEST(ToneRenderer, ALateEventPlaysAtOnceAndWhole) {
    const auto held = std::make_unique<playground>();
    playground& t = *held;
    t.until(100000);
    t.deviceupto(200000);
    t.at(20000); // long before what was already played: a game that lost time
    t.spk.sound(1200);
    t.spk.nosound();
    t.until(200000);
    t.deviceupto(400000);
    const auto b = blips(t.s);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(ms(b[0].from), 200, 10.5); // the first chunk that heard of it
    EXPECT_NEAR(ms(b[0].to - b[0].from), 15, 0.7);
    EXPECT_EQ(t.audio.stats().late, 2u); // on and off
}

TEST(ToneRenderer, VolumeScalesTheWaveAndGlidesWithoutAClick) {
    struct row {
        int volume;
        double peak; // of the steady tone
    };
    for (const row& r : {row{0, 0}, row{50, 6000}, row{100, 12000}}) {
        const auto held = std::make_unique<playground>(0, r.volume);
        playground& t = *held;
        t.at(50000);
        t.spk.sound(440);
        t.finish(200000);
        int peak = 0;
        for (int16_t v : t.s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_NEAR(peak, r.peak * 1.1, r.peak * 0.1 + 1) << r.volume; // an edge overshoots
    }
    // Turned from 100 to 0 in the middle of a tone: no step larger than the wave's own edges.
    const auto held = std::make_unique<playground>(0, 100);
    playground& t = *held;
    t.at(50000);
    t.spk.sound(440);
    t.until(100000);
    t.deviceupto(150000);
    const std::size_t before = t.s.size();
    t.audio.setvolume(0);
    t.finish(200000);
    int own = 0, glide = 0;
    for (std::size_t i = 1; i < t.s.size(); ++i) {
        const int d = std::abs(t.s[i] - t.s[i - 1]);
        (i < before ? own : glide) = std::max(i < before ? own : glide, d);
    }
    EXPECT_GT(own, 0);
    EXPECT_LE(glide, own);
    EXPECT_EQ(t.s.back(), 0);
}

// Ten minutes of play against a device whose clock runs off the game's: hits in single frames,
// in runs of frames and several in one frame, and a win sweep every minute. Every tone must
// come whole, at its pitch, with no sample lost or doubled inside it, and the lead must stay
// within a few milliseconds of its target once the mapping has found the drift.
TEST(ToneRenderer, FollowsADeviceClockRunningFastOrSlowWithoutACut) {
    struct row {
        double skew;
        std::vector<std::size_t> chunks;
    };
    // A sound card's callback takes even chunks; a sound server asks for what it has room for,
    // which need not be the same each time.
    for (const row& r :
         {row{0.005, {480}}, row{-0.005, {480}}, row{0.005, {480, 720, 240, 960, 120, 360}},
          row{-0.005, {480, 720, 240, 960, 120, 360}}}) {
        const double skew = r.skew;
        const auto held = std::make_unique<playground>(skew);
        playground& t = *held;
        t.chunks = r.chunks;
        uint64_t now = 0, frames = 0, hits = 0;
        int64_t leastlead = INT64_MAX, mostlead = INT64_MIN;
        uint32_t seed = 12345;
        auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        while (now < 600'000'000) {
            if (frames % 3600 == 1800) { // the sweep, 1.5 ms a step
                for (int f = 0; f < 1200; ++f) {
                    t.at(now);
                    t.spk.sound(f);
                    now += 1500;
                    t.until(now);
                }
                t.at(now);
                t.spk.nosound();
            }
            const unsigned r = random() % 16;
            const int n = frames % 3600 == 1800 ? 0 : r < 3 ? 1 : r == 3 ? 3 : 0;
            for (int i = 0; i < n; ++i) {
                t.spk.sound(1200);
                t.spk.nosound();
            }
            hits += n > 0;
            ++frames;
            now = frames * 1'000'000 / 60 + (frames / 3600 + (frames % 3600 > 1800)) * 1800000;
            t.until(now);
            t.at(now);
            if (now > 20'000'000) {
                const int64_t l = t.audio.stats().margin_us;
                leastlead = std::min(leastlead, l);
                mostlead = std::max(mostlead, l);
            }
        }
        t.finish(now + 100000);
        const auto st = t.audio.stats();
        EXPECT_EQ(st.late, 0u) << skew;
        EXPECT_EQ(st.anchors, 1u) << skew;
        EXPECT_GT(leastlead, int64_t(margin) - 3000) << skew;
        EXPECT_LT(mostlead, int64_t(margin) + 3000) << skew;
        EXPECT_LE(std::abs(st.speed - 1), tonerenderer::maxslew) << skew;

        // Hits in consecutive frames are 1.7 ms apart: split at any quiet of 20 samples.
        const auto b = measure::soundspans(t.s, 600, 20);
        std::size_t tones = 0, sweeps = 0;
        const double period = rate / hit;
        for (const auto& span : b) {
            ASSERT_FALSE(hasgap(t.s, span)) << skew << " at " << ms(span.from);
            if (span.to - span.from > std::size_t(rate)) {
                ++sweeps;
                continue;
            }
            ++tones;
            ASSERT_GE(ms(span.to - span.from), 14.9) << skew << " at " << ms(span.from);
            // The wave's rising crossings one period apart throughout: no sample dropped or
            // repeated, and the tone at its pitch.
            const auto c = measure::risingcrossings(t.s, span.from, span.to);
            ASSERT_GE(c.size(), 17u) << skew << " at " << ms(span.from);
            for (std::size_t i = 1; i < c.size(); ++i)
                ASSERT_NEAR(c[i] - c[i - 1], period, 0.25) << skew << " at " << ms(span.from);
        }
        EXPECT_EQ(tones, hits) << skew;
        EXPECT_EQ(sweeps, 10u) << skew;
    }
}

} // namespace
} // namespace pw
