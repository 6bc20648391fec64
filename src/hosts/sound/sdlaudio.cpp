// SPDX-License-Identifier: MIT
#include "hosts/sound/sdlaudio.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace pw {

void sdlaudio::beforeinit() {
    // SDL asks PulseAudio for a buffer of one chunk, which a busy machine cannot always refill
    // in time; two chunks ride out a late wake-up. A player's own setting wins. Set before the
    // audio subsystem starts the threads that read the environment.
    setenv("PULSE_LATENCY_MSEC", "20", 0);
}

std::unique_ptr<sdlaudio> sdlaudio::open(int volume, std::string& error) {
    std::unique_ptr<sdlaudio> a(new sdlaudio(volume));
    const char* driver = SDL_GetCurrentAudioDriver();
    // The disk writer keeps time by sleeping a chunk's length in whole milliseconds, and each
    // sleep overruns a little: a long chunk makes that a small part of it. A sound card gets
    // 10 ms chunks.
    const bool disk = driver && std::string_view(driver) == "disk";
    SDL_AudioSpec want{};
    want.freq = samplerate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = disk ? 4800 : 480;
    want.callback = &sdlaudio::callback;
    want.userdata = a.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for the device, and the callback gets what was asked.
    a->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (a->device == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_PauseAudioDevice(a->device, 0);
    return a;
}

sdlaudio::~sdlaudio() {
    if (!device) return;
    letfinish();
    SDL_CloseAudioDevice(device);
}

void SDLCALL sdlaudio::callback(void* self, Uint8* stream, int len) {
    static_cast<sdlaudio*>(self)->pull(reinterpret_cast<int16_t*>(stream),
                                       static_cast<std::size_t>(len) / sizeof(int16_t));
}

} // namespace pw
