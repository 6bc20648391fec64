// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_events.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/common/keymap.h"
#include "platform/keyboard.h"

namespace pw {

// What a key the window keeps asks of it: on the PC the Pause and PrintScreen keys never
// reached a program's keyboard reads either.
enum class windowkey {
    none,       // not one of the window's (or a repeat of one): nothing to do
    fullscreen, // Alt+Enter: full screen on or off
    screenshot, // PrintScreen: save the picture
    pause,      // Pause: pause, or go on when paused
    resume,     // any key while paused: go on, the key itself goes nowhere
    endreplay,  // Esc during a replay
};

// The player's keys on their way into the PC's keyboard buffer: the window's own keys are
// kept, a key of the key map types its code, and every other key what the PC typed for it,
// the printable ones from their text so that the character is the one of the player's layout.
class keyrouter {
  public:
    explicit keyrouter(keyboard& kbd) : kbd(kbd) {}
    // The key map's names on the keyboard's layout, and the Caps Lock light: needs SDL's video.
    void start(const std::vector<mappedkey>& map);
    // Keys reach the game (false while a replay plays: the keyboard has nothing to say to it).
    void accept(bool yes) { accepting = yes; }
    bool accepts() const { return accepting; }
    bool capslock() const { return caps; }

    // A second key that saves the picture as PrintScreen does; SDLK_UNKNOWN for none.
    void secondshot(SDL_Keycode key) { shotkey = key; }

    windowkey keydown(const SDL_KeyboardEvent& k, bool paused);
    void text(const char* utf8);
    // A key for the game from elsewhere (a game controller's button).
    void press(uint8_t code) { type(1, &code); }

  private:
    void type(uint8_t count, const uint8_t* codes);

    keyboard& kbd;
    std::vector<std::pair<SDL_Keycode, uint8_t>> map;
    SDL_Keycode shotkey = SDLK_UNKNOWN;
    bool accepting = true;
    bool caps = false;
    // The key just pressed gave its codes already, or went elsewhere: its text is not a key.
    bool droptext = false;
};

} // namespace pw
