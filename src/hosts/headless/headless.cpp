// SPDX-License-Identifier: MIT
#include "hosts/headless/headless.h"

namespace pw {

// Both waits move the game's clock on, give the speaker that time and drain it, without sleeping.
headlesshost::headlesshost(bool keepimage, int fps)
    : image(keepimage ? std::make_unique<screen>() : nullptr), fps(fps), clock(fps) {}

void headlesshost::framedelay(const screen& scr, speaker& spk) {
    if (image) {
        image->pixels() = scr.pixels();
        shown = true;
    }
    clock.frame();
    spk.settime(clock.us());
    spk.drain();
}

void headlesshost::sweepdelay(const screen&, speaker& spk) {
    clock.sweepstep();
    spk.settime(clock.us());
    spk.drain();
}

void headlesshost::newgame() {
    // The rate stays the same, and the old image stays in memory, hidden until the next pause.
    clock = gameclock(fps);
    shown = false;
}

} // namespace pw
