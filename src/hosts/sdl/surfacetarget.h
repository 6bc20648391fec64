// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_rect.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <array>
#include <span>

#include "hosts/sdl/windowtarget.h"

namespace pw {

// The window's own surface as the presenter's target: SDL's framebuffer of the window, sent to
// the display as the rectangles that changed.
class surfacetarget final : public windowtarget {
  public:
    // The window's surface afresh, as after a resize, a switch to or from full screen, or when
    // the window is uncovered, any of which may have replaced it; false when there is none.
    bool take(SDL_Window* window) override;
    int width() const override { return surface ? surface->w : 0; }
    int height() const override { return surface ? surface->h : 0; }
    pixelformat format() const override;

    pixeltarget open() override;
    void show(std::span<const rect> drawn) override;

  private:
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    std::array<SDL_Rect, changefinder::maxrects> updates{};
};

} // namespace pw
