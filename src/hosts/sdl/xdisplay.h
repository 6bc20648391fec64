// SPDX-License-Identifier: MIT
#pragma once

namespace pw {

// When the connection to the X server breaks (the server ended, the display was closed), the
// X library calls its IO error handler and ends the process once it returns, from inside
// whatever SDL call noticed. This handler finishes the run there instead (endrunnow: the files
// put in place, no temporary file left) and ends the process with status 1 itself: it cannot
// return into the game, and nothing may unwind through the X library's C frames.
void watchxdisplay();

} // namespace pw
