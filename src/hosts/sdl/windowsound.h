// SPDX-License-Identifier: MIT
#pragma once
#include <memory>

#include "hosts/sound/sounddevice.h"

namespace pw {

// The window's sound device, opened with the sound libraries' own complaints kept off standard
// error; nullptr, with one line there, when there is none: the game then plays silently.
std::unique_ptr<sounddevice> openwindowsound(int volume);

// What the player is told of the device's news; nullptr for none.
const char* newsnotice(sounddevice::news n);

} // namespace pw
