// SPDX-License-Identifier: MIT
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pw {

// Samples on their way from the game's thread (the one writer) to the audio device's thread
// (the one reader), without locks and without allocating.
class samplering {
  public:
    static constexpr std::size_t capacity = 16384; // a third of a second at 48 kHz

    // Writes what fits; returns how many samples were taken.
    std::size_t write(const int16_t* s, std::size_t n) {
        const std::size_t head = w.load(std::memory_order_relaxed);
        const std::size_t tail = r.load(std::memory_order_acquire);
        n = std::min(n, capacity - (head - tail));
        for (std::size_t i = 0; i < n; ++i) buf[(head + i) % capacity] = s[i];
        w.store(head + n, std::memory_order_release);
        return n;
    }
    // Reads up to n samples; returns how many there were.
    std::size_t read(int16_t* s, std::size_t n) {
        const std::size_t tail = r.load(std::memory_order_relaxed);
        const std::size_t head = w.load(std::memory_order_acquire);
        n = std::min(n, head - tail);
        for (std::size_t i = 0; i < n; ++i) s[i] = buf[(tail + i) % capacity];
        r.store(tail + n, std::memory_order_release);
        return n;
    }
    std::size_t size() const {
        return w.load(std::memory_order_acquire) - r.load(std::memory_order_acquire);
    }
    // After the device ran dry, silence up to lead samples restores the margin that keeps it
    // from running dry at every frame. Returns how many were added.
    std::size_t topup(std::size_t lead) {
        static constexpr std::array<int16_t, 256> silence{};
        std::size_t added = 0;
        for (std::size_t have = size(); have < lead;) {
            const std::size_t n = write(silence.data(), std::min(silence.size(), lead - have));
            if (n == 0) break;
            have += n;
            added += n;
        }
        return added;
    }

  private:
    std::array<int16_t, capacity> buf{};
    std::atomic<std::size_t> w{0};
    std::atomic<std::size_t> r{0};
};

} // namespace pw
