// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "platform/keyboard.h"
#include "platform/rng.h"
#include "platform/speaker.h"

namespace pw {
namespace {

TEST(Rng, SeedGivesTheRuntimeSequence) {
    rng r;
    r.srand(7);
    for (int want : {2424, 31604, 10557, 7276, 9515, 12651}) EXPECT_EQ(r.rand(), want);
    r.srand(0);
    for (int want : {0, 346, 130}) EXPECT_EQ(r.rand(), want);
}

TEST(Rng, ResultsStayWithinFifteenBits) {
    rng r;
    r.srand(65535);
    for (int i = 0; i < 100000; ++i) {
        const int v = r.rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(Keyboard, FirstInFirstOutAndFifteenKeysAtMost) {
    keyboard k;
    EXPECT_EQ(k.kbhit(), 0);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(k.type(static_cast<uint8_t>('a' + i)));
    EXPECT_FALSE(k.type('z')); // a full buffer drops the key
    EXPECT_EQ(k.waiting(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(k.kbhit(), 1);
        EXPECT_EQ(k.getch(), 'a' + i);
    }
    EXPECT_EQ(k.kbhit(), 0);
    // Room again once read, and the order holds across the ring's wrap.
    for (uint8_t c : {uint8_t{1}, uint8_t{2}, uint8_t{255}}) k.type(c);
    EXPECT_EQ(k.getch(), 1);
    EXPECT_EQ(k.getch(), 2);
    EXPECT_EQ(k.getch(), 255);
}

// A cursor key is one keystroke that getch gives as two codes: it takes one place.
TEST(Keyboard, ACursorKeyTakesOnePlaceForItsTwoCodes) {
    struct fillcase {
        int before; // plain keys already waiting
        bool fits;  // whether the cursor key (0, 75) goes in whole
    };
    for (const fillcase c :
         {fillcase{0, true}, fillcase{13, true}, fillcase{14, true}, fillcase{15, false}}) {
        keyboard k;
        for (int i = 0; i < c.before; ++i) k.type('a');
        EXPECT_EQ(k.type(0), c.fits) << c.before;
        EXPECT_EQ(k.type(75), c.fits) << c.before; // never the scan code alone
        EXPECT_EQ(k.waiting(), c.before + (c.fits ? 2 : 0)) << c.before;
        const bool room = c.before + (c.fits ? 1 : 0) < keyboard::capacity;
        EXPECT_EQ(k.type('z'), room) << c.before;
        if (!c.fits) continue;
        for (int i = 0; i < c.before; ++i) k.getch();
        EXPECT_EQ(k.getch(), 0);
        EXPECT_EQ(k.getch(), 75);
        if (room) {
            EXPECT_EQ(k.getch(), 'z');
        }
    }
    // Fifteen cursor keys fill it; reading a 0 frees its place at once, before its scan code.
    keyboard k;
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(k.type(0));
        EXPECT_TRUE(k.type(static_cast<uint8_t>(59 + i)));
    }
    EXPECT_FALSE(k.type('a'));
    EXPECT_EQ(k.getch(), 0);
    EXPECT_TRUE(k.type('b'));
    EXPECT_EQ(k.getch(), 59);
    EXPECT_EQ(k.entered(), 31u);
}

TEST(Keyboard, GetchOnAnEmptyBufferDoesNotWait) {
    keyboard k;
    EXPECT_EQ(k.getch(), 0);
    EXPECT_EQ(k.waiting(), 0);
}

TEST(Speaker, LowFrequenciesDoNothingAndTheTimerDividesItsClock) {
    const auto held = std::make_unique<speaker>(); // its log alone fills a wasm stack
    speaker& s = *held;
    s.sound(18);
    EXPECT_FALSE(s.ison());
    EXPECT_EQ(s.pending(), 0u);
    s.sound(19);
    EXPECT_TRUE(s.ison());
    EXPECT_EQ(s.currentdivisor(), 62799u);
    s.sound(1200); // retunes while on
    EXPECT_EQ(s.currentdivisor(), 994u);
    EXPECT_NEAR(double(speaker::timerclock) / s.currentdivisor(), 1200.383, 0.001)
        << "the tone heard";
    s.sound(1199);
    EXPECT_EQ(s.currentdivisor(), 995u);
    s.nosound();
    EXPECT_FALSE(s.ison());
    ASSERT_EQ(s.pending(), 4u);
    EXPECT_EQ(s.at(3).divisor, 0u);
}

TEST(Speaker, EventsCarryTheHostsTimeAndOverflowIsCountedNotOverwritten) {
    const auto held = std::make_unique<speaker>(); // its log alone fills a wasm stack
    speaker& s = *held;
    s.settime(1000);
    s.sound(1200);
    s.settime(2500);
    s.nosound();
    s.nosound(); // already off: no event
    ASSERT_EQ(s.pending(), 2u);
    EXPECT_EQ(s.at(0).time_us, 1000u);
    EXPECT_EQ(s.at(1).time_us, 2500u);
    s.drain();
    for (size_t i = 0; i < speaker::logsize + 10; ++i) (i % 2) ? s.nosound() : s.sound(1200);
    EXPECT_EQ(s.pending(), speaker::logsize);
    EXPECT_EQ(s.lost(), 10u);
    EXPECT_EQ(s.at(0).divisor, 994u);
}

} // namespace
} // namespace pw
