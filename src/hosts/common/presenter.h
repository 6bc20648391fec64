// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "hosts/common/changefinder.h"
#include "hosts/common/palettes.h"
#include "hosts/common/pixelformat.h"
#include "hosts/common/placement.h"
#include "hosts/common/scaler.h"
#include "platform/screen.h"

namespace pw {

// What a presenter draws into: a window's surface, a streaming texture, a canvas's pixels. The
// pixels open gives must still hold what was drawn before, since only changes are drawn again:
// a target whose own memory forgets (a streaming texture's lock) keeps a copy, and sends the
// rectangles from it in show.
class presenttarget {
  public:
    // The pixels to draw into, in the format the presenter was placed with, writable until
    // show; pixels == nullptr when there are none now.
    virtual pixeltarget open() = 0;
    // After every open that gave pixels: the window rectangles drawn since, to be put on the
    // display (none when every change fell outside the window).
    virtual void show(std::span<const rect> drawn) = 0;

  protected:
    ~presenttarget() = default;
};

// The picture a host shows of the game's screen: the image shown now, and each present draws
// into the target only what changed since, scaled, and hands it the changed rectangles.
// Comparing the screen with the image shown costs far less than drawing what did not change.
class presenter {
  public:
    // Where the screen goes in the target and what its pixels are like: a new window size, a
    // new target. The next present draws the whole target, its borders black.
    void place(const placement& p, const pixelformat& f);
    // The colours the screen's indices are shown in, the original's until told: the next
    // present draws the whole target in them.
    void recolour(palettekind k);
    // Draws what differs from the image shown; returns whether anything was drawn. Before the
    // first place, and while the target has no pixels, nothing is.
    bool present(const screen& scr, presenttarget& target);
    // The image shown now (black until the first present): what PrintScreen saves, and what a
    // target that lost its pixels is given again (present(shown(), target) after place).
    const screen& shown() const { return *image; }
    const placement& placed() const { return scale.placed(); }

  private:
    scaler scale;
    palettekind colours = palettekind::original;
    bool isplaced = false;
    bool whole = true; // the target's pixels are not the image shown: all of it is drawn
    std::unique_ptr<screen> image = std::make_unique<screen>();
    changefinder::rects changes{};
    std::array<rect, changefinder::maxrects> drawn{};
};

} // namespace pw
