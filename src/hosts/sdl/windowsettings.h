// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "hosts/common/gameclock.h"
#include "hosts/common/keymap.h"
#include "hosts/common/palettes.h"
#include "hosts/common/placement.h"
#include "hosts/common/tonerenderer.h"
#include "platform/screen.h"

namespace pw {

// What the window is asked to be: its own header, so that the parts the window host is made of
// and the program that fills it need not know the host.
struct windowsettings {
    int scale = 0;                     // 0: the largest that fits the desktop
    std::string scalefrom = "--scale"; // where it was given, named when it does not fit
    bool fullscreen = false;
    enum scaling scaling = scaling::sharp;
    palettekind palette = palettekind::original; // the colours the picture is shown in
    int fps = gameclock::defaultfps;
    bool mute = false;
    int volume = tonerenderer::defaultvolume; // 0 to 100
    bool keepimage = false;                   // keep the image of each pause, for a screenshot
    bool autopause = true;                    // losing focus or being minimised pauses
    // Keys that type another code than their own, by SDL's key names.
    std::vector<mappedkey> keymap;
    bool notices = true; // notices over the picture, besides the title's
    // Game controllers, their buttons as keys by SDL's names (gamepads.h); pads off: none.
    bool pads = true;
    std::vector<mappedkey> padmap;
    // A second key for PrintScreen's picture, by SDL's name; empty for none.
    std::string shotkey = "F12";
    // PrintScreen: saves the screen as presented; returns what the title says about it.
    std::function<std::string(const screen&)> savescreen;
};

} // namespace pw
