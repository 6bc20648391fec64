// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <memory>

#include "app/options.h"
#include "hosts/gamehost.h"

namespace pw {

// Makes the host a run plays on, given the keyboard its player types into, or says why it
// cannot (one line on standard error) and gives nullptr.
using hostmaker = std::function<std::shared_ptr<gamehost>(keyboard&)>;

// Plays one game as the options say: the seed, scripted or recorded keys, the frame limit, the
// trace, the screenshot and the recording. Every file is checked before the host is made, so a
// bad file never flashes a window open. Returns the program's exit status.
int rungame(const options& opt, const hostmaker& makehost);
// The same on a host that already exists (tests).
int rungame(const options& opt, gamehost& h);

// The seed the game uses when none is given: the low 16 bits of the calendar time.
uint16_t clockseed();

} // namespace pw
