// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_events.h>

namespace pw {

// What an event of the window itself (not a key, not a game controller) asks of the host.
enum class windowchange {
    none,
    closed,    // the player closed the window
    focuslost, // another window has the keys, or this one was minimised: pause, if set so
    repaint,   // the window's pixels went (resized, uncovered, shown again)
};

// Never returns when the event says that the display went away under the window: SDL's
// Wayland driver tells a lost compositor as the window closed, and that is no player's doing.
windowchange windowchangeof(const SDL_Event& e, SDL_Window* window);

} // namespace pw
