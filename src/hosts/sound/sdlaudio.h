// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/sound/sounddevice.h"

namespace pw {

// The speaker on the default audio device, whatever SDL drives (ALSA, PipeWire, the disk writer,
// PulseAudio where it is not spoken to directly): the device's own callback makes the sound.
class sdlaudio : public sounddevice {
  public:
    // Settings for the sound server; before SDL's audio subsystem is initialised.
    static void beforeinit();
    // Opens the device (the audio subsystem must be initialised); nullptr and the reason if
    // there is none.
    static std::unique_ptr<sdlaudio> open(int volume, std::string& error);
    // Lets a tone that still sounds finish, for a moment at most, then closes the device.
    ~sdlaudio() override;
    sdlaudio(const sdlaudio&) = delete;
    sdlaudio& operator=(const sdlaudio&) = delete;

  private:
    explicit sdlaudio(int volume) : sounddevice(volume) {}
    static void SDLCALL callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device = 0;
};

} // namespace pw
