// SPDX-License-Identifier: MIT
#include "hosts/common/squarewave.h"

#include <algorithm>
#include <cmath>

namespace pw {

namespace {

constexpr double pi = 3.14159265358979323846;

// Blackman window over [-1, 1].
double blackman(double u) {
    return 0.42 + 0.5 * std::cos(pi * u) + 0.08 * std::cos(2 * pi * u);
}

} // namespace

squarewave::squarewave(double rate, double amp) : samplerate(rate), amplitude(amp) {
    // The cut-off sits below half the sample rate by the window's transition width, so that what
    // lies above half the rate is in the stop band before it can fold back.
    const double cutoff = std::min(19500.0, 0.40 * rate) / rate; // cycles per sample
    const int n = 2 * halfwidth * oversample;
    std::vector<double> sinc(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double d = static_cast<double>(i - halfwidth * oversample) / oversample;
        const double x = 2 * cutoff * d;
        const double s = d == 0 ? 2 * cutoff : std::sin(pi * x) / (pi * d);
        sinc[static_cast<std::size_t>(i)] = s * blackman(d / halfwidth);
    }
    // Integrate (trapezoids) into a step rising from 0 to 1. The plain jump is taken away where
    // the step is used, on the exact side of the edge, not interpolated across it.
    bandstep.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    std::vector<double> integral(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        integral[static_cast<std::size_t>(i)] =
            integral[static_cast<std::size_t>(i - 1)] +
            0.5 * (sinc[static_cast<std::size_t>(i - 1)] + sinc[static_cast<std::size_t>(i)]);
    const double total = integral[static_cast<std::size_t>(n)];
    for (int i = 0; i <= n; ++i)
        bandstep[static_cast<std::size_t>(i)] =
            static_cast<float>(integral[static_cast<std::size_t>(i)] / total);
}

void squarewave::step(double t, double delta) {
    // Samples k with |k - t| < halfwidth get the bandstep at k - t.
    const auto first = static_cast<int64_t>(std::ceil(t - halfwidth));
    const auto last = static_cast<int64_t>(std::floor(t + halfwidth));
    for (int64_t k = std::max(first, static_cast<int64_t>(emitted)); k <= last; ++k) {
        const double pos = (static_cast<double>(k) - t + halfwidth) * oversample;
        const auto i = static_cast<std::size_t>(pos);
        if (i + 1 >= bandstep.size()) continue;
        const double f = pos - static_cast<double>(i);
        const double smooth = bandstep[i] + f * (bandstep[i + 1] - bandstep[i]);
        const double r = smooth - (static_cast<double>(k) >= t ? 1.0 : 0.0);
        pending[static_cast<std::size_t>(k) % ringsize] += delta * r;
    }
}

double squarewave::clamp(double t) const {
    const double n = static_cast<double>(next);
    return std::clamp(t, n - 1 + 1e-9, n);
}

void squarewave::edgesupto(double t) {
    while (level != 0 && nextedge <= t) {
        step(nextedge, -2 * level);
        level = -level;
        nextedge += halfperiod;
    }
}

void squarewave::advance() {
    edgesupto(static_cast<double>(next));
    pending[next % ringsize] += level;
    ++next;
}

void squarewave::tune(double t, double hz) {
    t = clamp(t);
    const double newhalf = samplerate / (2 * hz);
    if (level == 0) {
        level = amplitude;
        step(t, amplitude);
        nextedge = t + newhalf;
    } else {
        edgesupto(t);
        // Keep the part of the half period already played: the wave goes on without a break.
        const double left = (nextedge - t) / halfperiod;
        nextedge = t + left * newhalf;
    }
    halfperiod = newhalf;
}

void squarewave::stop(double t) {
    t = clamp(t);
    edgesupto(t);
    if (level != 0) step(t, -level);
    level = 0;
}

std::size_t squarewave::render(double t, int16_t* out, std::size_t cap) {
    std::size_t written = 0;
    for (;;) {
        // A sample is final once no later edge can reach back to it.
        while (emitted + halfwidth + 1 <= next && written < cap) {
            double& v = pending[emitted % ringsize];
            out[written++] = static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
            v = 0;
            ++emitted;
        }
        if (written == cap || static_cast<double>(next) >= t) return written;
        advance();
    }
}

} // namespace pw
