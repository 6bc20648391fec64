// SPDX-License-Identifier: MIT
#include "hosts/sound/opensound.h"

#include <SDL.h>

#include <string_view>

#include "hosts/sound/sdlaudio.h"
#ifdef PIXELWALL_HAVE_PULSE
#include "hosts/sound/pulsesound.h"
#endif

namespace pw {

std::unique_ptr<sounddevice> opensound(int volume, std::string& why) {
#ifdef PIXELWALL_HAVE_PULSE
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    const std::string_view named = driver ? driver : "";
    if (named.empty() || named == "pulseaudio") {
        std::string pulsewhy;
        bool hung = false;
        if (auto direct = pulsesound::open(volume, pulsewhy, hung)) return direct;
        // SDL's own PulseAudio driver would meet the same server, and waits on one that does
        // not answer for ever.
        if (hung || !named.empty()) {
            why = pulsewhy;
            return nullptr;
        }
    }
#endif
    sdlaudio::beforeinit();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    return sdlaudio::open(volume, why);
}

} // namespace pw
