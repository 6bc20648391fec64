// SPDX-License-Identifier: MIT
#pragma once
#include "hosts/common/gameclock.h"
#include "hosts/common/pacer.h"
#include "hosts/sound/sounddevice.h"
#include "platform/speaker.h"

namespace pw {

// The game's time in a window, against the real clock: each frame, and each step of a win
// sweep, moves the game's clock on; the speaker's events up to then go to the sound device,
// and the window waits until the real clock reaches it. Events made during the next stretch
// of play carry that time.
class windowtime {
  public:
    explicit windowtime(int fps) : clock(fps) {}
    // The game's time starts now: opening the window took a while.
    void start() { pace.resume(0); }
    // After a pause: the game goes on from the time it stood at, neither rushing nor waiting.
    void resume() { pace.resume(clock.ns()); }
    // hurry: the window is closed or a stop signal came, and the run only finishes its frame.
    void frame(speaker& spk, sounddevice* audio, bool hurry) {
        clock.frame();
        wait(spk, audio, hurry);
    }
    void sweepstep(speaker& spk, sounddevice* audio, bool hurry) {
        clock.sweepstep();
        wait(spk, audio, hurry);
    }

  private:
    void wait(speaker& spk, sounddevice* audio, bool hurry) {
        const uint64_t t = clock.ns();
        if (audio) audio->play(spk, t / 1000);
        spk.drain();
        if (!hurry) pace.waituntil(t);
        spk.settime(t / 1000);
    }

    gameclock clock;
    pacer pace;
};

} // namespace pw
