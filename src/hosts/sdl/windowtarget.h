// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_video.h>

#include "hosts/common/presenter.h"

namespace pw {

// Where the window's picture goes, as the presenter's target: the window's own surface, which
// SDL hands an X server as shared memory (surfacetarget); or on Wayland, where SDL 2.26 gives
// a window no surface in software, shared-memory buffers on SDL's own Wayland surface
// (waylandtarget).
class windowtarget : public presenttarget {
  public:
    virtual ~windowtarget() = default;
    // The window's pixels afresh, as after a resize, a switch to or from full screen, or when
    // the window is uncovered; false (SDL's error set) when there are none now.
    virtual bool take(SDL_Window* window) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual pixelformat format() const = 0;
    // Between frames: sends what show could not (the display was still reading every buffer),
    // so that a paused game's last frame reaches the display too.
    virtual void catchup() {}
};

} // namespace pw
