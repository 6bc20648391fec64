// SPDX-License-Identifier: MIT
#pragma once
#include <csignal>

namespace pw {

// The number of the signal (Ctrl+C, SIGTERM or SIGHUP) that asked the run to end, 0 for none:
// the run ends after the current frame, as after a quit, and a host stops waiting, so that a
// win sweep under way is not sat out.
inline volatile std::sig_atomic_t stopsignal = 0;

// Set while a run is under way: finishes it on the spot, its files put in place and no temporary
// file left, for a host that has lost what it shows on and cannot go back to the game (the X
// library ends the process once its handler returns). The host ends the process after it.
inline void (*endrunnow)() = nullptr;

} // namespace pw
