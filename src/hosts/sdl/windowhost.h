// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/gameclock.h"
#include "hosts/common/keymap.h"
#include "hosts/common/placement.h"
#include "hosts/common/tonerenderer.h"
#include "hosts/gamehost.h"

namespace pw {

struct windowsettings {
    int scale = 0;                     // 0: the largest that fits the desktop
    std::string scalefrom = "--scale"; // where it was given, named when it does not fit
    bool fullscreen = false;
    enum scaling scaling = scaling::sharp;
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

// The game in a window: its screen scaled, the player's keys as the PC gave them, typed into
// kbd, the speaker on the sound device, and the pace of a fixed frame rate. Returns nullptr
// and the reason when no window can be opened. Without a sound device the game plays silently,
// with one line on standard error.
std::unique_ptr<gamehost> openwindow(const windowsettings& settings, keyboard& kbd,
                                     std::string& error);

} // namespace pw
