// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/keyscript.h"
#include "hosts/common/gameclock.h"
#include "hosts/common/keymap.h"
#include "hosts/common/palettes.h"
#include "hosts/common/placement.h"
#include "hosts/common/tonerenderer.h"

namespace pw {

// The command line over the settings file. With no options and no settings file the program is
// the original game in a window.
struct options {
    std::optional<uint16_t> seed; // default: the low 16 bits of the clock
    bool headless = false;
    uint64_t frames = 0;               // 0: no limit
    std::vector<scriptedkey> keys;     // from --keys
    std::string trace;                 // JSON Lines, one object per frame
    std::string screenshot;            // PNG of the screen as last presented
    std::string record;                // demo to write: the seed, the keys, the last frame
    std::string replay;                // demo to play back instead of seed and keys
    bool force = false;                // --record may replace an existing file
    int scale = 0;                     // window pixels per screen pixel; 0: the largest that fits
    std::string scalefrom = "--scale"; // where the scale was given, to name when it does not fit
    bool fullscreen = false;
    enum scaling scaling = scaling::sharp;
    palettekind palette = palettekind::original; // the colours shown and saved, not played
    int fps = gameclock::defaultfps; // frames per second, also the game's clock in a headless run
    bool mute = false;
    bool autopause = true;         // a window loses focus or is minimised: the game pauses
    bool notices = true;           // the window's notices over its picture, as in its title
    std::string shotkey = "F12";   // a second key for PrintScreen's picture; "none": no key
    std::vector<mappedkey> padmap; // from --pad: a game controller's buttons as keys; empty:
    bool nopad = false;            // the window's own map, unless --pad none
    std::vector<mappedkey> keymap; // from --map: keys that type another code
    std::string mapfrom;           // where the map was given, for a fault found later
    std::string config;            // --config: the settings file to read instead
    bool noconfig = false;         // --no-config: read none
    int volume = tonerenderer::defaultvolume; // of 100
    bool help = false;
    bool version = false;
    std::string shotkeyfrom = "--shotkey"; // where the shot key was given, for a later fault
};

struct parsed {
    options opt;
    std::string error;     // empty when the command line is good
    bool settings = false; // the error is the settings file's, already "FILE:LINE: fault"
};

// The command line alone, over what base already says.
parsed parseoptions(int argc, const char* const* argv, const options& base = {});
std::string usage();

// Applies one setting of a settings file: name is an option's long name without its dashes.
// Returns the fault, or empty.
std::string applysetting(options& o, std::string_view name, std::string_view value,
                         const std::string& where);

} // namespace pw
