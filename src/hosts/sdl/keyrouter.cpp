// SPDX-License-Identifier: MIT
#include "hosts/sdl/keyrouter.h"

#include <SDL_keyboard.h>

#include "hosts/sdl/sdlkeys.h"

namespace pw {

void keyrouter::start(const std::vector<mappedkey>& m) {
    map.clear();
    for (const auto& [name, code] : m)
        // A key this keyboard's layout does not have is never pressed.
        if (const SDL_Keycode key = keyofname(name); key != SDLK_UNKNOWN)
            map.emplace_back(key, code);
    caps = (SDL_GetModState() & KMOD_CAPS) != 0;
}

void keyrouter::type(uint8_t count, const uint8_t* codes) {
    if (!accepting) return;
    for (uint8_t i = 0; i < count; ++i) kbd.type(codes[i]);
}

windowkey keyrouter::keydown(const SDL_KeyboardEvent& k, bool paused) {
    const SDL_Keycode sym = k.keysym.sym;
    const bool first = k.repeat == 0; // a held key repeats: the window acts on its first press
    caps = (k.keysym.mod & KMOD_CAPS) != 0;
    droptext = true;
    if (isfullscreentoggle(sym, k.keysym.mod))
        return first ? windowkey::fullscreen : windowkey::none;
    if (isprintscreen(k.keysym) || (shotkey != SDLK_UNKNOWN && sym == shotkey))
        return first ? windowkey::screenshot : windowkey::none;
    if (sym == SDLK_PAUSE) return first ? windowkey::pause : windowkey::none;
    if (!accepting && sym == SDLK_ESCAPE) return windowkey::endreplay;
    // The key that ends a pause only ends it, and its character with it.
    if (paused) return windowkey::resume;
    for (const auto& [key, code] : map)
        if (key == sym) {
            type(1, &code);
            return windowkey::none;
        }
    const pccodes c = keydowncodes(sym, k.keysym.mod);
    // A key that gave its codes here (Ctrl or Alt with a letter) may still send its letter as
    // text: that text is not a key of its own.
    droptext = c.count > 0;
    type(c.count, c.codes.data());
    return windowkey::none;
}

void keyrouter::text(const char* utf8) {
    if (droptext) {
        droptext = false;
        return;
    }
    while (*utf8) {
        std::size_t used = 1;
        const pccodes c = textcodes(utf8, used);
        type(c.count, c.codes.data());
        utf8 += used;
    }
}

} // namespace pw
