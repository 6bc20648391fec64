// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowchange.h"

#include "hosts/sdl/displaylost.h"
#include "hosts/sdl/waylandtarget.h"

namespace pw {

// Sorts an SDL event into what the host must do about the window: close, pause, repaint or
// nothing. A quit and a window close both ask waylandlost first, and a broken connection goes to
// enddisplaylost instead of counting as the player's choice.
windowchange windowchangeof(const SDL_Event& e, SDL_Window* window) {
    if (e.type == SDL_QUIT) {
        if (waylandlost(window)) enddisplaylost("the Wayland compositor");
        return windowchange::closed;
    }
    if (e.type != SDL_WINDOWEVENT) return windowchange::none;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        if (waylandlost(window)) enddisplaylost("the Wayland compositor");
        return windowchange::closed;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        return windowchange::focuslost;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        return windowchange::repaint;
    default:
        return windowchange::none;
    }
}

} // namespace pw
