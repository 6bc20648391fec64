// SPDX-License-Identifier: MIT
#pragma once

namespace pw {

// The window's pause: asked for by the Pause key, a game controller's Start or the window
// losing focus; begun between frames, so that the paused game is whole; ended by Pause again
// or by any key.
class pausing {
  public:
    void toggle() { now = now == state::waiting ? state::none : state::asked; }
    void resume() { now = state::none; }
    // Losing focus pauses a game that plays, and leaves a pause as it is.
    void ask() {
        if (now == state::none) now = state::asked;
    }
    // Between frames: true when a pause asked for begins now.
    bool begin() {
        if (now == state::none) return false;
        now = state::waiting;
        return true;
    }
    bool paused() const { return now != state::none; }
    bool waiting() const { return now == state::waiting; }

  private:
    enum class state { none, asked, waiting };
    state now = state::none;
};

} // namespace pw
