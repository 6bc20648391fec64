// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowsound.h"

#include <cstdio>
#include <string>

#include "hosts/sdl/quietstderr.h"
#include "hosts/sound/opensound.h"

namespace pw {

// Opens the sound device with standard error muted just for the attempt, and words the device's
// later news for the player.
std::unique_ptr<sounddevice> openwindowsound(int volume) {
    std::string why;
    std::unique_ptr<sounddevice> audio;
    {
        // The inner block ends quiet before the report below, which would otherwise be muted as
        // well.
        quietstderr quiet;
        audio = opensound(volume, why);
    }
    if (!audio) std::fprintf(stderr, "pixelwall: no sound: %s\n", why.c_str());
    return audio;
}

const char* newsnotice(sounddevice::news n) {
    switch (n) {
    case sounddevice::news::lost:
        return "sound lost: trying again";
    case sounddevice::news::back:
        return "sound is back";
    case sounddevice::news::none:
        break;
    }
    return nullptr;
}

} // namespace pw
