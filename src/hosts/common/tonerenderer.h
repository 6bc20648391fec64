// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "hosts/common/eventqueue.h"
#include "hosts/common/squarewave.h"
#include "platform/speaker.h"

namespace pw {

// The speaker's sound, made on the audio device's own thread. The game's thread posts the
// speaker's changes with their game times; each time the device wants samples, render makes
// exactly that many from the changes, so the wave is continuous whatever the two threads do:
// a change that comes late only starts a little later, and between tones there is silence.
//
// Game time reaches the device through one mapping kept here: each chunk the device takes ends
// `margin` before the game's horizon (the time up to which the game has posted everything), at
// the least over a quarter of a second; so the sound runs a chunk and the margin behind the
// game's present, which is the latency the player hears, with the device's own buffer. The
// device's clock and the game's drift apart; the mapping follows by running up to 1 % faster
// or slower, never by a jump while a tone sounds, and it is set afresh only in a silence.
//
// The game's hit tone lasts only as long as painting a cell, which on a modern machine is no
// time at all; so a tone sounds for at least `shortest_us` of the device's time from its
// start, and a further tone that starts while it still sounds starts that time afresh. A tone
// still on (the win sweep) is only retuned by each change.
class tonerenderer {
  public:
    static constexpr uint64_t shortest_us = 15000;
    static constexpr double maxslew = 0.01;        // how far the mapping may run off the clock
    static constexpr double fullamplitude = 12000; // of 32767, at volume 100
    static constexpr int defaultvolume = 50;

    // margin_us: what the game may be late with its posts, or the device early, and every
    // change still comes in time.
    tonerenderer(int samplerate, uint32_t margin_us, int volume = defaultvolume);

    // The game's thread: the speaker's changes since its last drain, and the time until_us up
    // to which the game has now posted everything. Does not drain the speaker.
    void post(const speaker& spk, uint64_t until_us);
    // 0 to 100; a change glides over a few milliseconds, so it makes no click.
    void setvolume(int volume);

    // The device's thread: the next n samples.
    void render(int16_t* out, std::size_t n);

    struct figures {
        int64_t margin_us; // the least margin over the last 0.25 s
        uint64_t late;     // changes that came after their place in the sound had gone
        uint64_t anchors;  // times the mapping was set afresh (the first included)
        uint64_t lost;     // changes that found the queue full
        double speed;      // game time per device time, about 1
        bool quiet;        // nothing sounds and nothing waits
    };
    figures stats() const;

  private:
    double gametime(double pos) const { return g0 + (pos - d0) * usps * speed; }
    double devicepos(uint64_t us) const {
        return d0 + (static_cast<double>(us) - g0) / (usps * speed);
    }
    void apply(const speaker::event& e, double at);
    void track(uint64_t horizon, std::size_t n);
    void anchor(uint64_t horizon, std::size_t n);

    const int rate;
    const uint32_t marginus;
    const double usps; // microseconds per sample
    const double shortest;

    // Shared between the threads.
    eventqueue queue;
    std::atomic<uint64_t> horizon{0}; // 0: nothing posted yet
    std::atomic<int> volume;
    std::atomic<uint64_t> lostcount{0};
    std::atomic<int64_t> marginnow{0};
    std::atomic<uint64_t> latecount{0};
    std::atomic<uint64_t> anchorcount{0};
    std::atomic<double> speednow{1.0};
    std::atomic<bool> quietnow{true};

    // The device's thread only.
    squarewave wave;
    uint64_t handed = 0; // samples handed out
    bool anchored = false;
    uint64_t lasthorizon = 0;         // the horizon at the last chunk
    uint64_t step = 0;                // its last step between two chunks
    double g0 = 0, d0 = 0, speed = 1; // the mapping: game time g0 at device sample d0
    double integral = 0;              // of the lead's error, in seconds times seconds
    int64_t blockmin = 0;
    std::size_t blockfill = 0;
    double gain;
    bool audible = false;   // the wave is on
    bool speakeron = false; // the game's speaker is on
    uint32_t divisor = 0;
    double start = 0; // where the tone now sounding began
    bool offpending = false;
    double off = 0;
};

} // namespace pw
