// SPDX-License-Identifier: MIT
#include "hosts/web/webaudio.h"

#include "hosts/web/pagecalls.h"

namespace pw {

void webaudio::write(const int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        buf[n++] = static_cast<float>(samples[i]) / 32768.0f;
        if (n == buf.size()) flush();
    }
}

void webaudio::flush() {
    if (n > 0) pwjs_sound(buf.data(), static_cast<int>(n));
    n = 0;
}

void webaudio::play(const speaker& spk, uint64_t until_us) {
    synth.play(spk, until_us, *this);
    flush();
}

} // namespace pw
