// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/keyscript.h"

namespace pw {

// The command line. With no options the program is the original game in a window.
struct options {
    std::optional<uint16_t> seed; // default: the low 16 bits of the clock
    bool headless = false;
    uint64_t frames = 0;           // 0: no limit
    std::vector<scriptedkey> keys; // from --keys
    std::string trace;             // JSON Lines, one object per frame
    std::string screenshot;        // PNG of the screen as last presented
    std::string record;            // demo to write: the seed, the keys, the last frame
    std::string replay;            // demo to play back instead of seed and keys
    bool force = false;            // --record may replace an existing file
    int scale = 0;                 // window pixels per screen pixel; 0: the largest that fits
    bool fullscreen = false;
    int fps = 60; // frames per second, also the game's clock in a headless run
    bool mute = false;
    int volume = 50; // of 100
    bool help = false;
    bool version = false;
};

struct parsed {
    options opt;
    std::string error; // empty when the command line is good
};

parsed parseoptions(int argc, const char* const* argv);
std::string usage();

} // namespace pw
