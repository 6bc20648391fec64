// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/speaker.h"

namespace pw {

// The speaker's changes on their way from the game's thread (the one writer) to the audio
// device's thread (the one reader), without locks and without allocating. The counters only
// grow; their difference is what the queue holds.
class eventqueue {
  public:
    static constexpr std::size_t capacity = 8192; // a power of two; the sweep needs 1200

    // False when full: the caller counts the change as lost.
    bool push(const speaker::event& e) {
        const std::size_t head = w.load(std::memory_order_relaxed);
        if (head - r.load(std::memory_order_acquire) == capacity) return false;
        buf[head % capacity] = e;
        w.store(head + 1, std::memory_order_release);
        return true;
    }
    // The oldest change, or nullptr when there is none; it stays until pop.
    const speaker::event* front() const {
        const std::size_t tail = r.load(std::memory_order_relaxed);
        if (tail == w.load(std::memory_order_acquire)) return nullptr;
        return &buf[tail % capacity];
    }
    void pop() { r.store(r.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool empty() const {
        return r.load(std::memory_order_acquire) == w.load(std::memory_order_acquire);
    }

  private:
    std::array<speaker::event, capacity> buf{};
    alignas(64) std::atomic<std::size_t> w{0};
    alignas(64) std::atomic<std::size_t> r{0};
};

} // namespace pw
