// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>

#include "hosts/common/pckeys.h"

namespace pw {

// A browser's KeyboardEvent, the parts that name a key: `key` (what the key means on the
// player's layout, or its character) and `code` (where it sits on the keyboard).
struct keyevent {
    std::string_view key;
    std::string_view code;
    bool shift = false, ctrl = false, alt = false, altgr = false;
};

// The key as every host names it. Letters and digits are taken from the layout, as a window
// takes them from its key codes, and from their place only when the layout's key is no letter
// (Ctrl or Alt on a layout of another script).
keystroke webkeystroke(const keyevent& e);

// What a key-down gives the game: its own codes (Enter, Esc, Ctrl+letter, cursor and function
// keys), or else the character it types, as a window gets it from the text the key makes.
pccodes webkeycodes(const keyevent& e);

} // namespace pw
