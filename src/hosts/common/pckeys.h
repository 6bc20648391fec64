// SPDX-License-Identifier: MIT
#pragma once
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

// The keys that give no text of their own, as every host can name them: SDL's key codes and a
// browser's KeyboardEvent both come down to these.
enum class pckey : uint8_t {
    other, // a key the PC gave nothing for, or one whose character comes as text
    enter,
    escape,
    backspace,
    tab,
    letter,   // index 0-25 for a-z, at its place on a US keyboard
    digit,    // index 0-9, the row above the letters
    function, // index 1-12 for F1-F12
    up,
    down,
    left,
    right,
    home,
    end,
    pageup,
    pagedown,
    insert,
    del,
};

// A key going down, with the modifiers held. A host gives the cursor keys of the keypad as the
// cursor keys only while Num Lock is off; with it on, their digits come as text.
struct keystroke {
    pckey key = pckey::other;
    uint8_t index = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;   // the left Alt
    bool altgr = false; // the right Alt, which types characters on most layouts
};

// The key-down side of a press: Enter, Escape, Backspace, Tab, Ctrl+letter, cursor and function
// keys, Alt+letter or digit. Printable characters give nothing here; they come as text, so that
// the character is the one of the player's keyboard layout.
pccodes keydowncodes(const keystroke& k);

// The text side: the first character of a text input, as UTF-8, in the PC's character set;
// used says how many bytes it took (at least 1, so a loop over a text always ends). Characters
// the PC could not type give nothing.
pccodes textcodes(const char* utf8, std::size_t& used);

// Alt+Enter switches full screen, as in the DOS emulators players know; the game never sees it.
bool isfullscreentoggle(const keystroke& k);

} // namespace pw
