// SPDX-License-Identifier: MIT
#pragma once
#include "platform/keyboard.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace pw {

// What the game asks of whoever shows it. The game has exactly two waits: the pause of each
// frame (its step 18), while both balls are on the screen, and the short delay between two
// tones of the win sweep. The original counted both down in busy loops that took as long as
// the processor made them take; these stand in for the countdowns. A window presents the
// screen and waits out the time; a headless run does not wait at all.
class host {
  public:
    virtual ~host() = default;
    virtual void framedelay(const screen& scr, speaker& spk) = 0;
    virtual void sweepdelay(const screen& scr, speaker& spk) = 0;
};

// A host that never waits and shows nothing: for tests and for runs where time does not matter.
class nullhost final : public host {
  public:
    void framedelay(const screen&, speaker&) override {}
    void sweepdelay(const screen&, speaker&) override {}
};

// Everything the game runs on, handed to every operation: the screen, the keyboard buffer, the
// speaker, the random generator and the host's waits. Large (the framebuffer), so it is made
// once and kept.
struct platform {
    platform() = default;
    platform(const platform&) = delete;
    platform& operator=(const platform&) = delete;

    screen scr;
    keyboard kbd;
    speaker spk;
    rng rnd;
    host* hst = &idle;

  private:
    nullhost idle;
};

} // namespace pw
