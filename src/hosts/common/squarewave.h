// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pw {

// A square wave that switches on, retunes and switches off at any instant between two samples,
// band-limited: every edge (the wave's own, and the steps of switching on and off) is drawn as
// a windowed-sinc step instead of a jump from one sample to the next, so no harmonic above half
// the sample rate folds back into the audible range. The output runs a fixed number of samples
// (latency()) behind the commands, the time the steps need to look ahead.
class squarewave {
  public:
    squarewave(double samplerate, double amplitude);

    // Computes the samples before time t (in samples from the start of the stream) and hands out
    // those that are final: returns how many were written to out, at most cap. Call again while
    // it fills cap.
    std::size_t render(double t, int16_t* out, std::size_t cap);

    // Commands at time t, right after render up to t (a t outside the sample before position()
    // is moved into it). tune switches the wave on at its rising edge if it was off, and
    // otherwise changes the frequency without a break in the wave's phase.
    void tune(double t, double hz);
    void stop(double t);

    double position() const { return static_cast<double>(next); }
    bool on() const { return level != 0.0; }
    static constexpr int latency() { return halfwidth; }

  private:
    static constexpr int halfwidth = 16;        // samples the step reaches either side of its edge
    static constexpr int oversample = 256;      // table entries per sample
    static constexpr std::size_t ringsize = 64; // holds next - halfwidth .. next + halfwidth

    // Adds a step of size delta at time t, as the band-limited step minus the naive jump.
    void step(double t, double delta);
    // Adds the naive wave's value at sample next, after its edges up to that sample.
    void advance();
    // The wave's own edges up to time t.
    void edgesupto(double t);
    double clamp(double t) const;

    std::vector<float> bandstep; // built once: the band-limited step, 0 to 1, over the edge
    std::array<double, ringsize> pending{};
    uint64_t next = 0;    // next sample whose naive value is not yet added
    uint64_t emitted = 0; // next sample to hand out
    double samplerate;
    double amplitude;
    double level = 0;      // current naive level: 0 off, +-amplitude on
    double halfperiod = 0; // in samples
    double nextedge = 0;   // time of the wave's next edge while on
};

} // namespace pw
