#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pw {

// The PC's keyboard buffer: first in, first out, 15 keys. A key typed into a full buffer is
// dropped, as the PC dropped it (with a beep we do not make). Hosts type keys; the game reads
// them with kbhit and getch.
class keyboard {
  public:
    static constexpr int capacity = 15;

    // Returns false when the buffer was full and the key was dropped.
    bool type(uint8_t key) {
        if (count == capacity) return false;
        buf[static_cast<std::size_t>((head + count) % capacity)] = key;
        ++count;
        ++total;
        return true;
    }
    int kbhit() const { return count > 0 ? 1 : 0; }
    // The next waiting key. The game calls it only after kbhit; on an empty buffer it gives 0
    // instead of waiting, so nothing can hang on it.
    int getch() {
        if (count == 0) return 0;
        const uint8_t k = buf[static_cast<std::size_t>(head)];
        head = (head + 1) % capacity;
        --count;
        return k;
    }
    int waiting() const { return count; }
    void clear() { head = count = 0; }

    // How many keys have entered the buffer since it was made; dropped keys do not count. With
    // peek, a recorder finds the keys that came since it last looked: they are the newest ones.
    uint64_t entered() const { return total; }
    // The i-th waiting key, 0 being the one getch gives next; 0 when fewer keys wait.
    uint8_t peek(int i) const {
        if (i < 0 || i >= count) return 0;
        return buf[static_cast<std::size_t>((head + i) % capacity)];
    }

  private:
    std::array<uint8_t, capacity> buf{};
    int head = 0;
    int count = 0;
    uint64_t total = 0;
};

} // namespace pw
