// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/common/samplering.h"
#include "hosts/common/speakeraudio.h"

namespace pw {

// The speaker on the default audio device: the game's thread renders each stretch of game time
// into a ring that the device's thread plays from. A small lead of samples in the ring keeps the
// device fed between two frames; more than a frame beyond it is dropped, so the sound never
// lags the picture by more than a frame.
class sdlaudio final : public samplesink {
  public:
    static constexpr int samplerate = 48000;
    static constexpr double amplitude = 6000; // of 32767: a modest volume

    // Opens the device (the audio subsystem must be initialised); nullptr and the reason if
    // there is none. frameperiod_us bounds how far the sound may run ahead of the device.
    static std::unique_ptr<sdlaudio> open(uint64_t frameperiod_us, std::string& error);
    ~sdlaudio() override;
    sdlaudio(const sdlaudio&) = delete;
    sdlaudio& operator=(const sdlaudio&) = delete;

    // The speaker's events since its last drain and the sound up to game time until_us.
    void play(const speaker& spk, uint64_t until_us);
    void write(const int16_t* samples, std::size_t n) override;
    std::size_t dropped() const { return lostsamples; }

  private:
    sdlaudio() = default;
    static void SDLCALL pull(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device = 0;
    samplering ring;
    speakeraudio synth{samplerate, amplitude};
    std::size_t chunk = 0;   // samples the device takes at a time
    std::size_t lead = 0;    // the margin restored after the device ran dry
    std::size_t ceiling = 0; // what the ring may hold at most
    std::size_t lostsamples = 0;
};

} // namespace pw
