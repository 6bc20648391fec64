// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_keycode.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace pw {

// A key press as the PC's getch gave it: nothing, one character code, or two codes (0 and the
// key's scan code) for a key that has no character.
struct pccodes {
    uint8_t count = 0;
    std::array<uint8_t, 2> codes{};

    bool operator==(const pccodes&) const = default;
};

// The key-down side of a press: the keys that give no text of their own (Enter, Escape,
// Backspace, Tab, Ctrl+letter, cursor and function keys, Alt+letter or digit). Printable
// characters give nothing here; they come as text, so that the character is the one of the
// player's keyboard layout.
pccodes keydowncodes(SDL_Keycode sym, uint16_t mod);

// The text side: the first character of a text input, as UTF-8, in the PC's character set;
// used says how many bytes it took (at least 1, so a loop over a text always ends). Characters
// the PC could not type give nothing.
pccodes textcodes(const char* utf8, std::size_t& used);

// Alt+Enter switches full screen, as in the DOS emulators players know; the game never sees it.
bool isfullscreentoggle(SDL_Keycode sym, uint16_t mod);

} // namespace pw
