// SPDX-License-Identifier: MIT
#include "hosts/common/speakeraudio.h"

#include <algorithm>

namespace pw {

// Turns speaker events into samples in time order, with state that carries over from one play call
// to the next. Both play overloads pass their events through apply and then render up to until_us.
// A pending stop that falls due is handled by finishshortest before renderto goes past it, because
// the wave takes its commands at the point it has been rendered to.
speakeraudio::speakeraudio(int samplerate, double amplitude)
    : rate(samplerate), wave(samplerate, amplitude) {}

double speakeraudio::samplesat(uint64_t us) const {
    return static_cast<double>(us) * rate / 1e6;
}

void speakeraudio::renderto(uint64_t us, samplesink& out) {
    const double t = samplesat(us);
    std::size_t n;
    while ((n = wave.render(t, chunk.data(), chunk.size())) > 0) out.write(chunk.data(), n);
    done_us = std::max(done_us, us);
}

// A tone whose speaker went off keeps sounding until its shortest length is reached.
void speakeraudio::finishshortest(uint64_t upto_us, samplesink& out) {
    if (!offpending || off_us > upto_us) return;
    renderto(off_us, out);
    wave.stop(samplesat(off_us));
    audible = false;
    offpending = false;
}

void speakeraudio::apply(const speaker::event& e, samplesink& out) {
    // Sound already written cannot be changed, so a late event takes effect at done_us.
    const uint64_t t = std::max(e.time_us, done_us);
    finishshortest(t, out);
    renderto(t, out);
    if (e.divisor == 0) {
        speakeron = false;
        if (audible) {
            offpending = true;
            // A tone started at 10000 and switched off at 10200 stops at 25000; one that has
            // already lasted 15000 stops at t, through the call below.
            off_us = std::max(t, start_us + shortest_us);
            finishshortest(t, out);
        }
        return;
    }
    const double hz = static_cast<double>(speaker::timerclock) / e.divisor;
    if (!audible) {
        wave.tune(samplesat(t), hz);
        audible = true;
        start_us = t;
    } else {
        if (!speakeron) {
            // A new tone while the last one still sounds: it goes on, for its own full length.
            offpending = false;
            // A new tone at 12000 cancels that stop and lasts until at least 27000.
            start_us = t;
        }
        if (e.divisor != divisor) wave.tune(samplesat(t), hz);
    }
    speakeron = true;
    divisor = e.divisor;
}

void speakeraudio::play(const speaker::event* events, std::size_t n, uint64_t until_us,
                        samplesink& out) {
    for (std::size_t i = 0; i < n; ++i) apply(events[i], out);
    finishshortest(until_us, out);
    renderto(until_us, out);
}

void speakeraudio::play(const speaker& spk, uint64_t until_us, samplesink& out) {
    for (std::size_t i = 0; i < spk.pending(); ++i) apply(spk.at(i), out);
    finishshortest(until_us, out);
    renderto(until_us, out);
}

} // namespace pw
