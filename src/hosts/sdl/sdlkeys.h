// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>
#include <string>

#include "hosts/common/pckeys.h"

// SDL's keys as the PC's: what the window reads of the keyboard, and the names a key map
// gives keys.
namespace pw {

// An SDL key going down, named as the PC's keys are: the keypad's cursor keys count as cursor
// keys only while Num Lock is off.
keystroke sdlkeystroke(SDL_Keycode sym, uint16_t mod);

// The PC's codes of an SDL key going down (see keydowncodes).
inline pccodes keydowncodes(SDL_Keycode sym, uint16_t mod) {
    return keydowncodes(sdlkeystroke(sym, mod));
}

inline bool isfullscreentoggle(SDL_Keycode sym, uint16_t mod) {
    return isfullscreentoggle(sdlkeystroke(sym, mod));
}

// The key that saves the picture, whatever the driver calls it: SDL's evdev table (the Linux
// console's KMSDRM) gives the PrtSc key as SysRq, which is that key's other legend.
inline bool isprintscreen(const SDL_Keysym& k) {
    return k.sym == SDLK_PRINTSCREEN || k.sym == SDLK_SYSREQ ||
           k.scancode == SDL_SCANCODE_PRINTSCREEN || k.scancode == SDL_SCANCODE_SYSREQ;
}

// Whether SDL has a key of this name (SDL_GetKeyName's names, any case, or one character).
// Needs no display, so a key map is checked before a window opens.
bool knownkeyname(const std::string& name);

// The key of a name on the keyboard's layout; SDLK_UNKNOWN for none. Needs SDL's video.
SDL_Keycode keyofname(const std::string& name);

} // namespace pw
