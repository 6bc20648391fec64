// SPDX-License-Identifier: MIT
#include "hosts/web/keyevent.h"

#include <array>

namespace pw {

namespace {

struct namedkey {
    std::string_view name;
    pckey key;
};

constexpr std::array<namedkey, 14> namedkeys = {{
    {"Enter", pckey::enter},
    {"Escape", pckey::escape},
    {"Backspace", pckey::backspace},
    {"Tab", pckey::tab},
    {"ArrowUp", pckey::up},
    {"ArrowDown", pckey::down},
    {"ArrowLeft", pckey::left},
    {"ArrowRight", pckey::right},
    {"Home", pckey::home},
    {"End", pckey::end},
    {"PageUp", pckey::pageup},
    {"PageDown", pckey::pagedown},
    {"Insert", pckey::insert},
    {"Delete", pckey::del},
}};

bool asciiletter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "KeyA".."KeyZ" and "Digit0".."Digit9": the key's place, for a layout whose key there is no
// Latin letter or digit.
bool fromcode(std::string_view code, keystroke& k) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        k.key = pckey::letter;
        k.index = static_cast<uint8_t>(code[3] - 'A');
        return true;
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        k.key = pckey::digit;
        k.index = static_cast<uint8_t>(code[5] - '0');
        return true;
    }
    return false;
}

} // namespace

keystroke webkeystroke(const keyevent& e) {
    keystroke k;
    k.shift = e.shift;
    k.ctrl = e.ctrl;
    k.alt = e.alt;
    k.altgr = e.altgr;
    for (const namedkey& n : namedkeys)
        if (e.key == n.name) {
            k.key = n.key;
            return k;
        }
    if (e.key.size() >= 2 && e.key.size() <= 3 && e.key[0] == 'F') {
        int n = 0;
        for (char c : e.key.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : 100;
        if (n >= 1 && n <= 12) {
            k.key = pckey::function;
            k.index = static_cast<uint8_t>(n);
        }
        return k;
    }
    if (e.key.size() == 1 && asciiletter(e.key[0])) {
        k.key = pckey::letter;
        k.index = static_cast<uint8_t>((e.key[0] | 0x20) - 'a');
        return k;
    }
    // The digit row gives its digit as the key only without Shift; the numeric keypad's digits
    // are not the digit row's keys.
    if (e.code.substr(0, 5) == "Digit" || e.code.substr(0, 3) == "Key") {
        if (e.key.size() == 1 && e.key[0] >= '0' && e.key[0] <= '9' &&
            e.code.substr(0, 5) == "Digit") {
            k.key = pckey::digit;
            k.index = static_cast<uint8_t>(e.key[0] - '0');
            return k;
        }
        if (e.ctrl || e.alt) fromcode(e.code, k);
    }
    return k;
}

pccodes webkeycodes(const keyevent& e) {
    const keystroke k = webkeystroke(e);
    const pccodes c = keydowncodes(k);
    if (c.count > 0) return c;
    // Ctrl or the left Alt with a key that has no code of its own types nothing, as a window
    // gets no text for it; AltGr is how most layouts type their characters.
    if ((e.ctrl || e.alt) && !e.altgr) return {};
    // A character the key types is one code point, not a name such as "Shift" or "F1".
    if (e.key.empty() || e.key.size() > 4) return {};
    std::array<char, 5> text{};
    for (std::size_t i = 0; i < e.key.size(); ++i) text[i] = e.key[i];
    std::size_t used = 0;
    const pccodes typed = textcodes(text.data(), used);
    return used == e.key.size() ? typed : pccodes{};
}

} // namespace pw
