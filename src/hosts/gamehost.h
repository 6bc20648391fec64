// SPDX-License-Identifier: MIT
#pragma once
#include "platform/platform.h"

namespace pw {

// A host as a run sees it: the game's two waits, plus what happens between frames. A window
// reads its events there (the player's keys go into the keyboard buffer) and can be closed;
// both kinds keep the image they presented last, for a screenshot.
class gamehost : public host {
  public:
    // Between two frames: read the host's events. Keys typed by the player go into kbd unless
    // acceptkeys is false (a replay plays only the recorded keys).
    virtual void pollevents(keyboard& kbd, bool acceptkeys) = 0;
    // The player closed the window: the run ends after the current frame, as after a quit.
    virtual bool closed() const = 0;
    // The image shown at the last pause, or nullptr if no frame has reached its pause (or the
    // host was not asked to keep it).
    virtual const screen* presented() const = 0;
};

} // namespace pw
