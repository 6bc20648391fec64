// SPDX-License-Identifier: MIT
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/common/scaler.h"

namespace pw {

// Where the window's picture is drawn and how the drawn rectangles reach the display. Two
// kinds: the window's own surface, which SDL hands an X server as shared memory; and, where a
// window has no surface (SDL 2.26's Wayland driver has none in software), a copy of the
// picture in memory whose changed rectangles alone are sent to a renderer's streaming
// texture, then presented.
class canvas {
  public:
    virtual ~canvas() = default;
    // After the window's size changed, or when its contents are lost: false (SDL's error set)
    // when there is nothing to draw in.
    virtual bool take() = 0;
    int width() const { return w; }
    int height() const { return h; }
    // The pixels to draw in, between begin and show.
    virtual pixeltarget begin() = 0;
    // Sends the n rectangles drawn since begin, and shows them (n may be 0: nothing new).
    virtual void show(const SDL_Rect* rects, int n) = 0;
    // Sends and shows the whole canvas drawn since begin.
    virtual void showall() = 0;
    // Between frames: sends what show could not (the display was still reading every buffer),
    // so that a paused game's last frame reaches the display too.
    virtual void catchup() {}
    virtual pixelformat format() const = 0;
    virtual uint32_t colour(uint8_t r, uint8_t g, uint8_t b) const = 0;
    // Which road the picture takes, for the messages and tests.
    virtual const char* kind() const = 0;

  protected:
    int w = 0, h = 0;
};

// The window's surface where SDL gives one, else a renderer's texture; nullptr and the
// reason when neither.
std::unique_ptr<canvas> opencanvas(SDL_Window* window, std::string& error);

} // namespace pw
