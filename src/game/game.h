// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// Start-up: the record's initial values, the seed, graphics, the panel, then the laser, the
// score and the second ball's flag.
void startup(gamestate& g, platform& pf, uint16_t seed);
void startgraphics(gamestate& g, platform& pf);

// One pass of the wall loop: the second ball goes back to its corner when the score is 0, and
// a new wall is painted over the old one.
void newwall(gamestate& g, platform& pf);

// One frame, its steps in their fixed order.
frameoutcome runframe(gamestate& g, platform& pf);
// The same frame in two parts, split at its pause, where both balls are on the screen and the
// screen is what the player sees. runtopause runs the steps up to the pause and the host's
// framedelay; it returns false for a frame that found no brick left and ended in the win
// sequence, with no pause (its outcome is newwall). runafterpause then moves the balls on and
// gives the outcome.
bool runtopause(gamestate& g, platform& pf);
frameoutcome runafterpause(gamestate& g, platform& pf);

// Reads at most one key into keypress, remembering j and l in keybuf.
void readkey(gamestate& g, platform& pf);

// Whoever drives the game looks in before and after each frame: to type keys, to write what a
// frame did, or to end the run after a frame as a quit would.
class frameobserver {
  public:
    virtual ~frameobserver() = default;
    // frame counts every frame that runs, from 1.
    virtual void beforeframe(gamestate&, platform&, uint64_t /*frame*/) {}
    // Returns true to end the run after this frame.
    virtual bool afterframe(const gamestate&, platform&, uint64_t /*frame*/, frameoutcome) {
        return false;
    }
};

// The wall loop and the frame loop, until a frame ends in a quit or the observer ends the run.
// Returns the number of frames that ran.
uint64_t playgame(gamestate& g, platform& pf, frameobserver& obs);

} // namespace pw
