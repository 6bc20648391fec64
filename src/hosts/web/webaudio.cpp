// SPDX-License-Identifier: MIT
#include "hosts/web/webaudio.h"

#include <algorithm>

#include "hosts/web/pagecalls.h"

namespace pw {

void webaudio::play(const speaker& spk, uint64_t until_us) {
    synth.post(spk, until_us);
    // Counted from game time zero, not from the last call, so the fractions the division drops
    // never add up; a time already reached renders nothing.
    const uint64_t due = until_us * samplerate / 1000000;
    while (made < due) {
        // A stretch of 100 ms, 4800 samples, goes out as 4096, then 704.
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(due - made, pcm.size()));
        synth.render(pcm.data(), n);
        for (std::size_t i = 0; i < n; ++i) buf[i] = static_cast<float>(pcm[i]) / 32768.0f;
        pwjs_sound(buf.data(), static_cast<int>(n));
        made += n;
    }
}

} // namespace pw
