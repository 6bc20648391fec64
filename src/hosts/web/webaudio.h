// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "hosts/common/speakeraudio.h"

namespace pw {

// The speaker's sound for the page: rendered here on the game's thread, a stretch of game time
// at a time, and handed to the page's audio worklet, which plays it from its own queue.
class webaudio final : public samplesink {
  public:
    static constexpr int samplerate = 48000;
    static constexpr double amplitude = 6000; // of 32767, as in the window

    // The speaker's events since its last drain and the sound up to game time until_us.
    void play(const speaker& spk, uint64_t until_us);
    void write(const int16_t* samples, std::size_t n) override;

  private:
    void flush();

    speakeraudio synth{samplerate, amplitude};
    std::array<float, 4096> buf{};
    std::size_t n = 0;
};

} // namespace pw
