// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/common/tonerenderer.h"

namespace pw {

// The speaker on the default audio device, whatever SDL drives (PulseAudio, PipeWire, ALSA, the
// disk writer): the game's thread posts the speaker's changes, and the device's own callback
// makes the sound from them.
class sdlaudio {
  public:
    static constexpr int samplerate = 48000;

    // Settings for the sound server; before SDL's audio subsystem is initialised.
    static void beforeinit();
    // Opens the device (the audio subsystem must be initialised); nullptr and the reason if
    // there is none.
    static std::unique_ptr<sdlaudio> open(int volume, std::string& error);
    // Lets a tone that still sounds finish, for a moment at most, then closes the device.
    ~sdlaudio();
    sdlaudio(const sdlaudio&) = delete;
    sdlaudio& operator=(const sdlaudio&) = delete;

    // The speaker's events since its last drain, and the game time up to which all is posted.
    void play(const speaker& spk, uint64_t until_us) { synth->post(spk, until_us); }
    const tonerenderer& renderer() const { return *synth; }

  private:
    sdlaudio() = default;
    static void SDLCALL pull(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device = 0;
    std::unique_ptr<tonerenderer> synth;
    bool prioritised = false; // the device's thread only
};

} // namespace pw
