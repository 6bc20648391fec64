// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <span>

#include "hosts/common/notices.h"
#include "hosts/common/presenter.h"

namespace pw {

// The window's notices laid over the picture on its way to the window's target: each show
// draws the box again where the presenter's rectangles drew over it, or where it goes after a
// whole picture (which the window asks for when what the notices say changes, so that the old
// box goes with the rest), and sends the box with them. The presenter's image, what
// PrintScreen saves, never has them.
class noticetarget final : public presenttarget {
  public:
    noticetarget(const noticeboard& board, const presenter& picture)
        : board(board), picture(picture) {}
    void over(presenttarget* t, const pixelformat& f) {
        inner = t;
        format = f;
    }

    pixeltarget open() override {
        last = inner->open();
        return last;
    }
    void show(std::span<const rect> drawn) override;

  private:
    const noticeboard& board;
    const presenter& picture;
    presenttarget* inner = nullptr;
    pixelformat format;
    pixeltarget last;
    noticelayout layout;
    std::array<rect, changefinder::maxrects + 1> sent{};
};

} // namespace pw
