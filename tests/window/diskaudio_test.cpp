// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/audiomeasure.h"
#include "hosts/common/gameclock.h"
#include "hosts/common/pacer.h"
#include "hosts/sound/sdlaudio.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

std::vector<int16_t> readraw(const std::string& path) {
    const std::string bytes = test::slurp(path);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// The whole road of a hit's tone, as a window plays it: speaker events at host times, posted
// frame by frame at the frame's pace to the device, here SDL's disk writer, whose callback makes
// the sound.
TEST(DiskAudio, HitsOfAFrameReachTheDeviceAsBlips) {
    const test::tempdir folder;
    const std::string path = folder.at("sound.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    sdlaudio::beforeinit();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    std::string error;
    auto audio = sdlaudio::open(50, error);
    ASSERT_TRUE(audio) << error;

    speaker spk;
    gameclock clock(60);
    pacer pace;
    for (int frame = 1; frame <= 40; ++frame) {
        const int hits = frame == 6 ? 1 : frame == 20 ? 3 : 0;
        for (int i = 0; i < hits; ++i) {
            spk.sound(1200);
            spk.nosound();
        }
        clock.frame();
        audio->play(spk, clock.us());
        spk.drain();
        pace.waituntil(clock.ns());
        spk.settime(clock.us());
    }
    const uint64_t late = audio->renderer().stats().late;
    audio.reset(); // lets the last tone finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    const auto s = readraw(path);
    const auto b = measure::soundspans(s, 600, 48);
    ASSERT_EQ(b.size(), 2u);
    for (const auto& blip : b) {
        EXPECT_NEAR(double(blip.to - blip.from) / 48, 15, 1);
        EXPECT_NEAR(measure::frequency(s, blip.from, blip.to, 48000), 1193181.0 / 994, 1);
    }
    // 14 frames apart, as played, give or take what the mapping may run off the game's clock.
    EXPECT_NEAR(double(b[1].from - b[0].from) / 48, 14 * 16.667, 14 * 16.667 * 0.01 + 1);
    EXPECT_EQ(late, 0u);
}

} // namespace
} // namespace pw
