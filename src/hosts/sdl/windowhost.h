// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <string>

#include "hosts/gamehost.h"
#include "hosts/sdl/windowsettings.h"

namespace pw {

// The game in a window: its screen scaled, the player's keys as the PC gave them, typed into
// kbd, the speaker on the sound device, and the pace of a fixed frame rate. Returns nullptr
// and the reason when no window can be opened. Without a sound device the game plays silently,
// with one line on standard error.
std::unique_ptr<gamehost> openwindow(const windowsettings& settings, keyboard& kbd,
                                     std::string& error);

} // namespace pw
