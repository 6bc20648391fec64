// SPDX-License-Identifier: MIT
#pragma once
#include <memory>

#include "hosts/common/gameclock.h"
#include "hosts/gamehost.h"

namespace pw {

// No window, no sound, no waiting: a run goes as fast as the game can compute it. The game's
// clock still advances by one frame period per pause and 1.5 ms per sweep step, on the same
// clock as the window's and the page's, so the speaker's timeline has the same times as there.
class headlesshost final : public gamehost {
  public:
    // keepimage: copy the screen at each pause, for a screenshot at the end. It costs a copy of
    // the framebuffer per frame, so a run without a screenshot does not ask for it.
    headlesshost(bool keepimage, int fps);

    void framedelay(const screen& scr, speaker& spk) override;
    void sweepdelay(const screen& scr, speaker& spk) override;
    void pollevents(bool) override {}
    bool closed() const override { return false; }
    const screen* presented() const override { return shown ? image.get() : nullptr; }
    void newgame() override;

  private:
    std::unique_ptr<screen> image;
    bool shown = false;
    int fps;
    gameclock clock;
};

} // namespace pw
