// SPDX-License-Identifier: MIT
#include "hosts/sdl/sdlaudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace pw {

std::unique_ptr<sdlaudio> sdlaudio::open(uint64_t frameperiod_us, std::string& error) {
    std::unique_ptr<sdlaudio> a(new sdlaudio());
    SDL_AudioSpec want{};
    want.freq = samplerate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 5 ms: whole milliseconds, which even the disk writer's pace keeps exactly.
    want.samples = 240;
    want.callback = &sdlaudio::pull;
    want.userdata = a.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for the device, and the callback gets what was asked.
    a->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (a->device == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    a->chunk = have.samples;
    a->lead = 2 * a->chunk;
    const std::size_t frame = static_cast<std::size_t>(frameperiod_us * samplerate / 1000000);
    a->ceiling = std::min(samplering::capacity, a->lead + a->chunk + frame);
    SDL_PauseAudioDevice(a->device, 0);
    return a;
}

sdlaudio::~sdlaudio() {
    if (device) SDL_CloseAudioDevice(device);
}

void SDLCALL sdlaudio::pull(void* self, Uint8* stream, int len) {
    auto* a = static_cast<sdlaudio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const std::size_t want = static_cast<std::size_t>(len) / sizeof(int16_t);
    const std::size_t got = a->ring.read(out, want);
    // Ran dry: silence, and the game's thread restores the lead at its next delay.
    std::memset(out + got, 0, (want - got) * sizeof(int16_t));
}

void sdlaudio::write(const int16_t* samples, std::size_t n) {
    const std::size_t room = ceiling - std::min(ceiling, ring.size());
    const std::size_t take = std::min(n, room);
    ring.write(samples, take);
    lostsamples += n - take;
}

void sdlaudio::play(const speaker& spk, uint64_t until_us) {
    if (ring.size() < chunk / 4) ring.topup(lead);
    synth.play(spk, until_us, *this);
}

} // namespace pw
