// SPDX-License-Identifier: MIT
#pragma once
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/common/notices.h"
#include "hosts/common/noticetarget.h"
#include "hosts/common/presenter.h"
#include "hosts/sdl/windowtarget.h"

namespace pw {

// The picture in the window: the game's screen presented on the window's target, scaled, with
// the host's notices laid over it. The window's pixels can go at any time (a resize, full
// screen, an uncovered window): the picture is then stale, and the next present takes them
// afresh and draws the whole picture again.
class windowpicture {
  public:
    // shownotices false: the notices are left to the title.
    windowpicture(scaling s, palettekind colours, bool shownotices)
        : fitting(s), withnotices(shownotices) {
        picture.recolour(colours);
    }
    // The window's target, with the picture shown on it; false and the reason when the window
    // has no pixels to give.
    bool open(SDL_Window* window, std::string& error);
    // Before the window goes.
    void close() { target.reset(); }

    void stale() { isstale = true; }
    void present(const screen& scr);
    // While paused no frame is presented: what the notices say is shown on its own, and the
    // picture is kept whole on a window that is resized or uncovered.
    void keepshown();
    // Between frames: what the target could not send yet.
    void catchup() {
        if (target && !isstale) target->catchup();
    }
    // The image shown, as the game's screen: what a screenshot key saves.
    const screen& shown() const { return picture.shown(); }

    // Notices: one said for a few seconds, one held (paused) until released, and Caps Lock's,
    // said while it is on.
    void say(std::string text, uint64_t now_ms);
    void hold(std::string text);
    void release();
    void capslock(bool on, uint64_t now_ms);
    void expire(uint64_t now_ms);

  private:
    void take();

    const scaling fitting;
    const bool withnotices;
    SDL_Window* window = nullptr;
    std::unique_ptr<windowtarget> target; // the window's surface, or Wayland's buffers
    bool isstale = true;
    presenter picture;
    noticeboard notices;
    noticetarget noticed{notices, picture}; // the picture's way to the target, notices laid on
    bool noticechanged = false;
    bool capswas = false; // Caps Lock as last told
};

} // namespace pw
