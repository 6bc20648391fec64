// SPDX-License-Identifier: MIT
#include "hosts/sdl/sdlkeys.h"

#include <SDL_keyboard.h>

#include <array>

namespace pw {

namespace {

// Turns an SDL key code and modifier mask into the PC's key, and checks or looks up the names of
// keys. sdlkeystroke gets the key and its index from named, which tries the fixed keys, then the
// ranges of letters, digits and function keys, then the table of cursor keys. The modifiers are
// read from the mask separately.
struct sdlnav {
    SDL_Keycode sym;    // the grey key
    SDL_Keycode keypad; // the same key on the keypad
    pckey key;
};

constexpr std::array<sdlnav, 10> navkeys = {{
    {SDLK_UP, SDLK_KP_8, pckey::up},
    {SDLK_DOWN, SDLK_KP_2, pckey::down},
    {SDLK_LEFT, SDLK_KP_4, pckey::left},
    {SDLK_RIGHT, SDLK_KP_6, pckey::right},
    {SDLK_HOME, SDLK_KP_7, pckey::home},
    {SDLK_END, SDLK_KP_1, pckey::end},
    {SDLK_PAGEUP, SDLK_KP_9, pckey::pageup},
    {SDLK_PAGEDOWN, SDLK_KP_3, pckey::pagedown},
    {SDLK_INSERT, SDLK_KP_0, pckey::insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, pckey::del},
}};

pckey named(SDL_Keycode sym, uint16_t mod, uint8_t& index) {
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return pckey::enter;
    case SDLK_ESCAPE:
        return pckey::escape;
    case SDLK_BACKSPACE:
        return pckey::backspace;
    case SDLK_TAB:
        return pckey::tab;
    default:
        break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        index = static_cast<uint8_t>(sym - SDLK_a);
        return pckey::letter;
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        index = static_cast<uint8_t>(sym - SDLK_0);
        return pckey::digit;
    }
    // Function keys count from 1, letters and digits from 0: SDLK_F1 gives index 1, SDLK_c gives
    // 2.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        index = static_cast<uint8_t>(sym - SDLK_F1 + 1);
        return pckey::function;
    }
    // With Num Lock on a keypad digit matches no row and ends as other; the grey key matches
    // either way.
    for (const sdlnav& k : navkeys)
        if (sym == k.sym || (sym == k.keypad && (mod & KMOD_NUM) == 0)) return k.key;
    return pckey::other;
}

} // namespace

keystroke sdlkeystroke(SDL_Keycode sym, uint16_t mod) {
    keystroke k;
    k.key = named(sym, mod, k.index);
    k.shift = (mod & KMOD_SHIFT) != 0;
    k.ctrl = (mod & KMOD_CTRL) != 0;
    k.alt = (mod & KMOD_LALT) != 0;
    // Right Alt counts as AltGr only, so it never sets alt.
    k.altgr = (mod & KMOD_RALT) != 0;
    return k;
}

bool knownkeyname(const std::string& name) {
    // One character names its own key; every other name is a key's place on the keyboard.
    std::size_t used = 1;
    // The one character must use up the whole name; a longer name is left to SDL's table.
    if (!name.empty() && textcodes(name.c_str(), used).count == 1 && used == name.size())
        return true;
    return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
}

SDL_Keycode keyofname(const std::string& name) {
    // SDL's key codes of letters are the lower-case ones, whatever case the player wrote.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return name[0] - 'A' + SDLK_a;
    return SDL_GetKeyFromName(name.c_str());
}

} // namespace pw
