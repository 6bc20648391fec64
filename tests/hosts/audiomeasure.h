// SPDX-License-Identifier: MIT
#pragma once
// Measuring recorded sound: tone spans, frequencies from zero crossings, spectra.
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pw::measure {

struct span {
    std::size_t from, to; // samples [from, to)
};

// Stretches where the sound is not silent, joined across quiet gaps shorter than `join`
// samples (the quiet moments inside a low tone's half periods are not gaps).
inline std::vector<span> soundspans(const std::vector<int16_t>& s, int threshold,
                                    std::size_t join) {
    std::vector<span> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) < threshold) continue;
        if (!out.empty() && i - out.back().to <= join)
            out.back().to = i + 1;
        else
            out.push_back({i, i + 1});
    }
    return out;
}

// Times of the rising zero crossings in [from, to), between samples by linear interpolation.
// A crossing counts only when the wave swings from below -swing to above +swing across it, so
// that the small ringing of a band-limited edge around zero is not taken for a period.
inline std::vector<double> risingcrossings(const std::vector<int16_t>& s, std::size_t from,
                                           std::size_t to, int swing = 1000) {
    std::vector<double> out;
    bool low = false;
    double candidate = -1;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.size(); ++i) {
        if (s[i] < -swing) low = true, candidate = -1;
        if (low && s[i - 1] < 0 && s[i] >= 0)
            candidate = static_cast<double>(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
        if (candidate >= 0 && s[i] > swing) {
            out.push_back(candidate);
            candidate = -1;
            low = false;
        }
    }
    return out;
}

// The mean frequency over [from, to): whole periods between the first and last rising crossing.
inline double frequency(const std::vector<int16_t>& s, std::size_t from, std::size_t to,
                        double rate) {
    const auto c = risingcrossings(s, from, to);
    if (c.size() < 2) return 0;
    return static_cast<double>(c.size() - 1) * rate / (c.back() - c.front());
}

// Magnitude spectrum of a power-of-two stretch under a Blackman-Harris window.
inline std::vector<double> spectrum(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> a(n);
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = 2 * pi * double(i) / double(n);
        const double w =
            0.35875 - 0.48829 * std::cos(u) + 0.14128 * std::cos(2 * u) - 0.01168 * std::cos(3 * u);
        a[i] = x[i] * w;
    }
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> wl = std::polar(1.0, -2 * pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < len / 2; ++k, w *= wl) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> m(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i) m[i] = std::abs(a[i]);
    return m;
}

} // namespace pw::measure
