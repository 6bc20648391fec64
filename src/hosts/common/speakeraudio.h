// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "hosts/common/squarewave.h"
#include "platform/speaker.h"

namespace pw {

// Where rendered audio goes: the device's ring, or a test's buffer.
class samplesink {
  public:
    virtual ~samplesink() = default;
    virtual void write(const int16_t* samples, std::size_t n) = 0;
};

// Turns the speaker's timeline into sound. The game's hit tone lasts only as long as painting a
// cell, which on a modern machine is no time at all; so a tone sounds for at least `shortest_us`
// from its start, and a further tone that starts while it still sounds starts that time afresh.
// A tone that is still on (the win sweep) is only retuned by each change.
class speakeraudio {
  public:
    static constexpr uint64_t shortest_us = 15000;

    speakeraudio(int samplerate, double amplitude);

    // Plays the speaker's events since the last drain, each at its time, and the sound up to
    // until_us (game time in microseconds, from 0). Events before the sound already made are
    // played at once. Does not drain the speaker.
    void play(const speaker& spk, uint64_t until_us, samplesink& out);

    // The same for a list of events; what play does with the speaker's log.
    void play(const speaker::event* events, std::size_t n, uint64_t until_us, samplesink& out);

    int samplerate() const { return rate; }
    bool sounding() const { return audible; }

  private:
    double samplesat(uint64_t us) const;
    void renderto(uint64_t us, samplesink& out);
    void apply(const speaker::event& e, samplesink& out);
    void finishshortest(uint64_t upto_us, samplesink& out);

    int rate;
    squarewave wave;
    std::array<int16_t, 512> chunk{};
    uint64_t done_us = 0;   // the sound is made up to this time
    bool audible = false;   // the wave is on
    bool speakeron = false; // the game's speaker is on
    uint32_t divisor = 0;
    uint64_t start_us = 0; // start of the tone now sounding
    bool offpending = false;
    uint64_t off_us = 0;
};

} // namespace pw
