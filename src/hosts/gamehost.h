// SPDX-License-Identifier: MIT
#pragma once
#include "platform/platform.h"

namespace pw {

// A host as a run sees it: the game's two waits, plus what happens between frames. A window
// reads its events there and can be closed; the keyboard its player types into is given to it
// when it is made. Both kinds keep the image they presented last, for a screenshot.
class gamehost : public host {
  public:
    // Between two frames: read the host's events. Keys typed by the player go into the game's
    // keyboard unless acceptkeys is false (a replay plays only the recorded keys). A paused
    // window waits here until the pause ends.
    virtual void pollevents(bool acceptkeys) = 0;
    // The player closed the window: the run ends after the current frame, as after a quit.
    virtual bool closed() const = 0;
    // The image shown at the last pause, or nullptr if no frame has reached its pause (or the
    // host was not asked to keep it).
    virtual const screen* presented() const = 0;
    // A new game starts on this host: its clock of the game's time starts again from 0, as the
    // speaker's does. A host made for one game (the window; the page makes one for each game)
    // has nothing to do.
    virtual void newgame() {}
};

} // namespace pw
