// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/audiomeasure.h"
#include "hosts/common/speakeraudio.h"

namespace pw {
namespace {

constexpr int rate = 48000;

struct recorder final : samplesink {
    std::vector<int16_t> s;
    void write(const int16_t* p, std::size_t n) override { s.insert(s.end(), p, p + n); }
};

double ms(std::size_t samples) {
    return double(samples) * 1000.0 / rate;
}

// Plays a list of speaker changes as the game makes them, each at its host time.
struct timeline {
    speaker spk;
    speakeraudio audio{rate, 6000};
    recorder rec;
    void at(uint64_t us) { spk.settime(us); }
    void until(uint64_t us) {
        audio.play(spk, us, rec);
        spk.drain();
    }
};

std::vector<measure::span> blips(const std::vector<int16_t>& s) {
    return measure::soundspans(s, 600, rate / 200); // joined over 5 ms: a 100 Hz tone is one span
}

TEST(SpeakerAudio, AHitSoundsAsAShortBlipAtTheTimersFrequency) {
    timeline t;
    t.at(100000);
    t.spk.sound(1200);
    t.spk.nosound(); // the cell was painted in no time at all
    t.until(300000);
    const auto b = blips(t.rec.s);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(ms(b[0].from), 100, 0.5);
    EXPECT_NEAR(ms(b[0].to - b[0].from), 15, 0.7);
    EXPECT_NEAR(measure::frequency(t.rec.s, b[0].from, b[0].to, rate), 1193181.0 / 994, 1);
}

TEST(SpeakerAudio, AHitWhileTheLastStillSoundsLengthensIt) {
    struct row {
        uint64_t second_us; // the second hit, after a first at 100 ms
        std::size_t spans;
        double first_ms; // length of the first span
    };
    for (const row& r :
         {row{100000, 1, 15}, row{108000, 1, 23}, row{114000, 1, 29}, row{133333, 2, 15}}) {
        timeline t;
        t.at(100000);
        t.spk.sound(1200);
        t.spk.nosound();
        t.until(r.second_us);
        t.at(r.second_us);
        t.spk.sound(1200);
        t.spk.nosound();
        t.until(400000);
        const auto b = blips(t.rec.s);
        ASSERT_EQ(b.size(), r.spans) << r.second_us;
        EXPECT_NEAR(ms(b[0].to - b[0].from), r.first_ms, 0.7) << r.second_us;
    }
}

TEST(SpeakerAudio, ATonePlaysAsLongAsTheSpeakerIsOn) {
    timeline t;
    t.at(50000);
    t.spk.sound(440);
    t.until(90000); // rendered in several stretches, as frame by frame
    t.until(150000);
    t.at(150000);
    t.spk.nosound();
    t.until(300000);
    const auto b = blips(t.rec.s);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(ms(b[0].from), 50, 0.5);
    EXPECT_NEAR(ms(b[0].to), 150, 0.7);
    EXPECT_NEAR(measure::frequency(t.rec.s, b[0].from, b[0].to, rate), 1193181.0 / 2711, 0.05);
}

TEST(SpeakerAudio, TheWinSweepRisesFrom19To1199HzAndEndsInSilence) {
    timeline t;
    const uint64_t start = 200000;
    for (int f = 0; f < 1200; ++f) {
        t.at(start + uint64_t(f) * 1500);
        t.spk.sound(f);
        t.until(start + uint64_t(f + 1) * 1500);
    }
    t.at(start + 1200 * 1500);
    t.spk.nosound();
    t.until(start + 1200 * 1500 + 500000);
    const auto& s = t.rec.s;
    const auto b = measure::soundspans(s, 600, rate / 10);
    ASSERT_EQ(b.size(), 1u);
    // Silent for the first 19 steps, then on until the end of the last step.
    EXPECT_NEAR(ms(b[0].from), 200 + 19 * 1.5, 0.5);
    EXPECT_NEAR(ms(b[0].to), 200 + 1800, 0.7);
    // Its pitch at a few steps: the mean over 20 steps around step f is about f Hz.
    for (int f : {100, 300, 600, 900, 1150}) {
        const auto from =
            static_cast<std::size_t>((start + uint64_t(f - 10) * 1500) * rate / 1000000);
        const auto to =
            static_cast<std::size_t>((start + uint64_t(f + 10) * 1500) * rate / 1000000);
        EXPECT_NEAR(measure::frequency(s, from, to, rate), f, 0.02 * f + 2) << f;
    }
    for (std::size_t i = b[0].to + squarewave::latency(); i < s.size(); ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST(SpeakerAudio, ALateEventPlaysAtOnce) {
    timeline t;
    t.until(100000);
    t.at(20000); // before what was already played: a host that lost time
    t.spk.sound(1200);
    t.spk.nosound();
    t.until(200000);
    const auto b = blips(t.rec.s);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(ms(b[0].from), 100, 0.5);
    EXPECT_EQ(t.rec.s.size() + squarewave::latency(), 200u * rate / 1000);
}

} // namespace
} // namespace pw
