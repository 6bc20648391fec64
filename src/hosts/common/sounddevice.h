// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <memory>

#include "hosts/common/tonerenderer.h"

namespace pw {

// An audio device that makes the speaker's sound: the game's thread posts the speaker's changes
// to the renderer, and the device's own thread pulls the samples from it. Closing lets a tone
// that still sounds finish, for a moment at most.
class sounddevice {
  public:
    virtual ~sounddevice() = default;

    // The speaker's events since its last drain, and the game time up to which all is posted.
    void play(const speaker& spk, uint64_t until_us) { synth->post(spk, until_us); }
    const tonerenderer& renderer() const { return *synth; }

  protected:
    std::unique_ptr<tonerenderer> synth;
};

} // namespace pw
