// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pw {

// The PC's keyboard buffer: first in, first out, 15 keystrokes. A key typed into a full buffer
// is dropped, as the PC dropped it (with a beep we do not make). Hosts type keys; the game
// reads them with kbhit and getch.
//
// A key with no character code (a cursor or function key) comes to getch as two codes, 0 and
// then its scan code, but it is one keystroke and takes one place, as on the PC: the code that
// follows a 0 rides in the 0's place, and the place is free again once getch has given the 0.
class keyboard {
  public:
    static constexpr int capacity = 15; // keystrokes

    // Returns false when the buffer was full and the code was dropped.
    bool type(uint8_t code) {
        if (secondcode) { // the scan code of a key whose 0 went in
            secondcode = false;
            push(code, false);
            return true;
        }
        if (dropsecond) { // the scan code of a key whose 0 found no room
            dropsecond = false;
            return false;
        }
        if (keys == capacity) {
            dropsecond = code == 0;
            return false;
        }
        push(code, true);
        ++keys;
        secondcode = code == 0;
        return true;
    }
    int kbhit() const { return count > 0 ? 1 : 0; }
    // The next waiting code. The game calls it only after kbhit; on an empty buffer it gives 0
    // instead of waiting, so nothing can hang on it.
    int getch() {
        if (count == 0) return 0;
        const slot s = buf[static_cast<std::size_t>(head)];
        head = (head + 1) % size;
        --count;
        if (s.startskey) --keys;
        return s.code;
    }
    // Codes waiting, a two-code key counting twice.
    int waiting() const { return count; }

    // How many codes have entered the buffer since it was made; dropped ones do not count. With
    // peek, a recorder finds the codes that came since it last looked: they are the newest ones.
    uint64_t entered() const { return total; }
    // The i-th waiting code, 0 being the one getch gives next; 0 when fewer codes wait.
    uint8_t peek(int i) const {
        if (i < 0 || i >= count) return 0;
        return buf[static_cast<std::size_t>((head + i) % size)].code;
    }

  private:
    struct slot {
        uint8_t code;
        bool startskey; // false for the scan code that follows a 0
    };
    static constexpr int size = 2 * capacity; // every keystroke may carry two codes

    void push(uint8_t code, bool startskey) {
        buf[static_cast<std::size_t>((head + count) % size)] = slot{code, startskey};
        ++count;
        ++total;
    }

    std::array<slot, size> buf{};
    int head = 0;
    int count = 0;
    int keys = 0;
    bool secondcode = false;
    bool dropsecond = false;
    uint64_t total = 0;
};

} // namespace pw
