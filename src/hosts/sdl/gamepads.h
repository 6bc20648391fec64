// SPDX-License-Identifier: MIT
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/keymap.h"
#include "hosts/common/padbuttons.h"

namespace pw {

// The game controllers plugged in, found as they come and go.
class gamepads {
  public:
    // A stick's travel, of 32767, that counts as no push: worn sticks rest off centre.
    static constexpr int deadzone = 12000;
    static constexpr uint64_t quithold_ms = 2000;

    explicit gamepads(const std::vector<mappedkey>& map);
    ~gamepads();
    gamepads(const gamepads&) = delete;
    gamepads& operator=(const gamepads&) = delete;

    // Starts SDL's game controllers; false (and SDL's error) when it cannot.
    bool start();

    // What an event of SDL's means for the window.
    struct meaning {
        bool mine = false;    // a pad's event, the window's to handle
        bool press = false;   // a button went down (ends a pause, as a key does)
        int code = -1;        // a key to type, or -1
        bool pause = false;   // Start
        bool plugged = false; // a pad came or went: its name changed
    };
    meaning onevent(const SDL_Event& e);
    // Back held long enough, checked between frames: true once for each hold.
    bool quitheld(uint64_t now_ms);
    // The newest pad's name, for the title; empty with none.
    const std::string& name() const { return padname; }

  private:
    int codeof(SDL_GameControllerButton b) const;
    void rename();

    std::vector<std::pair<SDL_GameControllerButton, uint8_t>> buttons;
    std::vector<SDL_GameController*> open;
    std::string padname;
    int stick = 0; // the left stick's side: -1, 0 or 1
    uint64_t backsince = 0;
    bool backdown = false, quitsent = false;
    bool started = false;
};

// The game controllers, started; nullptr, with one line on standard error, when SDL cannot
// start them: the game is then played from the keyboard alone.
std::unique_ptr<gamepads> startgamepads(const std::vector<mappedkey>& map);

} // namespace pw
