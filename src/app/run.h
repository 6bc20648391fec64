#pragma once
#include "app/options.h"
#include "hosts/gamehost.h"

namespace pw {

// Plays one game on the given host as the options say: the seed, scripted keys, the frame
// limit, the trace and the screenshot. Returns the program's exit status.
int rungame(const options& opt, gamehost& h);

// The seed the game uses when none is given: the low 16 bits of the calendar time.
uint16_t clockseed();

} // namespace pw
