// SPDX-License-Identifier: MIT
#pragma once

namespace pw {

// The display went away under the game (the X server ended, the Wayland compositor crashed):
// says so in one line naming it, finishes the run on the spot (endrunnow: the files put in
// place, no temporary file left) and ends the process with status 1. It never returns into
// the game, which has nothing left to show on.
[[noreturn]] void enddisplaylost(const char* display);

} // namespace pw
