// SPDX-License-Identifier: MIT
#pragma once

struct SDL_Window;

namespace pw {

// Waits until the X server has something for the window, or for timeout_ms at most, as SDL's
// own wait for events does but without its wake-up: SDL wakes that wait with an event sent to
// the window over a second connection, and the one sent as the window closes can reach the
// server after the window is gone; the X library then ends, with status 1 as SDL quits, a run
// that went well. False, having waited for nothing, when the window is not on X.
bool waitforxinput(SDL_Window* window, int timeout_ms);

} // namespace pw
