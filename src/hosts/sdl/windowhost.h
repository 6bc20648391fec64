// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <string>

#include "hosts/gamehost.h"

namespace pw {

struct windowsettings {
    int scale = 0; // 0: the largest that fits the desktop
    bool fullscreen = false;
    int fps = 60;
    bool mute = false;
    int volume = 50; // 0 to 100
    bool keepimage = false; // keep the image of each pause, for a screenshot
};

// The game in a window: its screen at a whole scale, the player's keys as the PC gave them,
// the speaker on the sound device, and the pace of a fixed frame rate. Returns nullptr and the
// reason when no window can be opened. Without a sound device the game plays silently, with
// one line on standard error.
std::unique_ptr<gamehost> openwindow(const windowsettings& settings, std::string& error);

} // namespace pw
