// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/keymap.h"

namespace pw {

// The window's title is its status line: the game's keys (and the key map), or why the game
// waits, or for a while a message (where a screenshot went). It is made again only when what
// it says changes: the window asks for it every frame, and the frame loop allocates nothing.
class windowtitle {
  public:
    explicit windowtitle(const std::vector<mappedkey>& map);

    // What the window is doing, most pressing first.
    struct state {
        bool paused = false;
        bool capslock = false;
        bool replay = false;
        std::string_view pad; // the game controller's name, or empty
    };

    // Said in the title until the given time (ms), over anything else; an empty text says
    // nothing.
    void say(std::string text, uint64_t until_ms);
    // The title at now_ms; nullptr when it is still the one given last.
    const char* update(uint64_t now_ms, const state& s);

  private:
    enum class says { nothing, message, paused, capslock, replay, keys };

    std::string maptext; // the key map as the title shows it
    std::string message;
    uint64_t messageend = 0;     // when the message goes; 0: there is none
    says saying = says::nothing; // what the title says now
    uint64_t saidmessageend = 0; // and of which message, when it says one
    std::string saidpad;         // and of which pad, when it says the keys
    std::string title;
};

} // namespace pw
