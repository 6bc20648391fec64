// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <string>

#include "hosts/sound/sounddevice.h"

namespace pw {

// The window's sound device: a PulseAudio server (PipeWire's too) spoken to directly where one
// answers and SDL_AUDIODRIVER names no other driver, and otherwise whatever SDL drives. Nullptr
// and the reason in one line if there is none.
std::unique_ptr<sounddevice> opensound(int volume, std::string& why);

} // namespace pw
