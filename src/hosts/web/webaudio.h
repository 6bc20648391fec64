// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "hosts/common/tonerenderer.h"

namespace pw {

// The speaker's sound for the page: rendered here on the game's thread, a stretch of game time
// at a time, and handed to the page's audio worklet, which plays it from its own queue. The
// worklet cannot call into the game, so the renderer is paced by the game's clock instead of
// the device's; the worklet takes up the drift between the two in the silences.
class webaudio {
  public:
    static constexpr int samplerate = 48000;

    // The speaker's events since its last drain and the sound up to game time until_us.
    void play(const speaker& spk, uint64_t until_us);

  private:
    // The game posts each stretch before it renders it: the margin only covers rounding.
    tonerenderer synth{samplerate, 5000};
    std::array<int16_t, 4096> pcm{};
    std::array<float, 4096> buf{};
    uint64_t made = 0; // samples handed to the page
};

} // namespace pw
