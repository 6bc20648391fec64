// SPDX-License-Identifier: MIT
#include "hosts/common/tonerenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pw {

namespace {

// The mapping follows the clocks' drift as a proportional-integral loop on the margin,
// critically damped: an error of 2 ms runs the mapping 0.3 % off at first, and a steady drift
// is taken up by the integral within a few seconds.
constexpr double kp = 1.5;            // per second
constexpr double ki = kp * kp / 4;    // per second squared
constexpr double blockseconds = 0.25; // the margin is judged by its least value over this long
constexpr double glideseconds = 0.01; // a change of volume takes this long from 0 to 100

double gainof(int volume) {
    return std::clamp(volume, 0, 100) / 100.0;
}

} // namespace

tonerenderer::tonerenderer(int samplerate, uint32_t margin_us, int vol)
    : rate(samplerate), marginus(margin_us), usps(1e6 / samplerate),
      shortest(static_cast<double>(shortest_us) * samplerate / 1e6), volume(vol),
      wave(samplerate, fullamplitude), gain(gainof(vol)) {}

void tonerenderer::post(const speaker& spk, uint64_t until_us) {
    for (std::size_t i = 0; i < spk.pending(); ++i)
        if (!queue.push(spk.at(i))) lostcount.fetch_add(1, std::memory_order_relaxed);
    horizon.store(std::max<uint64_t>(until_us, 1), std::memory_order_release);
}

void tonerenderer::setvolume(int v) {
    volume.store(v, std::memory_order_relaxed);
}

tonerenderer::figures tonerenderer::stats() const {
    return {marginnow.load(std::memory_order_relaxed),
            latecount.load(std::memory_order_relaxed),
            anchorcount.load(std::memory_order_relaxed),
            lostcount.load(std::memory_order_relaxed),
            speednow.load(std::memory_order_relaxed),
            quietnow.load(std::memory_order_relaxed) && queue.empty()};
}

// The mapping is set so that the chunk ends `margin` before the horizon less the horizon's last
// step: the changes the game posts next, at the latest a step from now, come in time.
void tonerenderer::anchor(uint64_t h, std::size_t n) {
    d0 = static_cast<double>(handed);
    g0 = static_cast<double>(h) - static_cast<double>(step) - marginus -
         static_cast<double>(n) * usps;
    anchored = true;
    anchorcount.fetch_add(1, std::memory_order_relaxed);
}

// Judges at each chunk how far its end stays before the horizon and, every quarter of a second,
// turns the mapping's speed by the least of it. The least margin steps by a part of a chunk as
// the chunks' phase slides along the frames'; so only a margin far off (a stall, a device that
// stopped) is set right at once, and that only in a silence. The horizon's step between two chunks
// (a frame, or more when frames come faster than chunks) tells how far ahead of the game's present
// the horizon may be.
void tonerenderer::track(uint64_t h, std::size_t n) {
    if (h != lasthorizon) {
        if (lasthorizon != 0) step = std::min<uint64_t>(h - lasthorizon, 250000);
        lasthorizon = h;
    }
    if (!anchored) {
        if (step == 0) return;
        anchor(h, n);
    }
    const double here = static_cast<double>(handed);
    const double m = static_cast<double>(h) - gametime(here + static_cast<double>(n));
    const auto margin = static_cast<int64_t>(std::llround(m));
    blockmin = blockfill == 0 ? margin : std::min(blockmin, margin);
    blockfill += 1;
    if (here - d0 < blockseconds * rate) return;
    marginnow.store(blockmin, std::memory_order_relaxed);
    const double seconds = (here - d0) / rate;
    const int64_t target = marginus;
    const bool silent = !audible && queue.empty();
    if (silent && (blockmin < -20000 || blockmin > target + 40000)) {
        anchor(h, n);
    } else {
        const double error = static_cast<double>(blockmin - target) / 1e6;
        integral = std::clamp(integral + error * seconds, -maxslew / ki, maxslew / ki);
        const double slew = std::clamp(kp * error + ki * integral, -maxslew, maxslew);
        // Re-based here, so that the new speed moves nothing already mapped.
        g0 = gametime(here);
        d0 = here;
        speed = 1 + slew;
    }
    speednow.store(speed, std::memory_order_relaxed);
    blockfill = 0;
}

void tonerenderer::apply(const speaker::event& e, double at) {
    if (at < wave.position() - 1) latecount.fetch_add(1, std::memory_order_relaxed);
    if (e.divisor == 0) {
        speakeron = false;
        if (audible) {
            offpending = true;
            off = std::max(at, start + shortest);
        }
        return;
    }
    const double hz = static_cast<double>(speaker::timerclock) / e.divisor;
    if (!audible) {
        wave.tune(at, hz);
        audible = true;
        start = std::max(at, wave.position() - 1);
    } else {
        if (!speakeron) {
            // A new tone while the last one still sounds: it goes on, for its own full length.
            offpending = false;
            start = std::max(at, wave.position() - 1);
        }
        if (e.divisor != divisor) wave.tune(at, hz);
    }
    speakeron = true;
    divisor = e.divisor;
}

void tonerenderer::render(int16_t* out, std::size_t n) {
    const uint64_t h = horizon.load(std::memory_order_acquire);
    if (h != 0) track(h, n);

    // The wave is worked out up to `end`, which makes exactly the n samples final.
    const double end = static_cast<double>(handed + n) + squarewave::latency() + 1;
    constexpr double never = std::numeric_limits<double>::infinity();
    std::size_t done = 0;
    while (anchored) {
        const speaker::event* e = queue.front();
        const double at = e ? devicepos(e->time_us) : never;
        const double stop = offpending ? off : never;
        const double t = std::min(at, stop);
        if (t > end) break;
        done += wave.render(t, out + done, n - done);
        if (stop <= at) {
            wave.stop(stop);
            audible = false;
            offpending = false;
        } else {
            apply(*e, at);
            queue.pop();
        }
    }
    done += wave.render(end, out + done, n - done);
    handed += n;

    const double target = gainof(volume.load(std::memory_order_relaxed));
    const double step = 1.0 / (glideseconds * rate);
    for (std::size_t i = 0; i < done; ++i) {
        if (gain != target)
            gain = gain < target ? std::min(target, gain + step) : std::max(target, gain - step);
        out[i] = static_cast<int16_t>(std::lround(out[i] * gain));
    }
    quietnow.store(!audible && queue.empty(), std::memory_order_relaxed);
}

} // namespace pw
