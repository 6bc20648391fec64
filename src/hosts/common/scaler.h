// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "hosts/common/pixelformat.h"
#include "hosts/common/placement.h"
#include "platform/screen.h"

namespace pw {

// Draws the screen at any placement. Each screen pixel is repeated by the whole scale, and the
// remainder is spread out: a window pixel that lies across the edge of two screen pixels
// takes both colours in proportion to its share of each. So at a whole scale the picture is
// exactly the plain square pixels, and at any other size every edge is at most one window
// pixel soft.
class scaler {
  public:
    // Readies the drawing for a placement, the 16 colours the screen's indices stand for (rgb,
    // as 0xRRGGBB) and the target's format.
    void prepare(const placement& p, const std::array<uint32_t, 16>& rgb, const pixelformat& f);
    const placement& placed() const { return p; }
    const pixelformat& formatted() const { return format; }
    // A rectangle of the screen into the target, as every window pixel it touches shows it;
    // nothing before the first prepare.
    void draw(const screen::pixels_t& src, const rect& r, const pixeltarget& dst) const {
        const rect w = windowrect(r, p, dst.w, dst.h);
        if (drawing && !w.empty()) (this->*drawing)(src, dst, w);
    }
    // The whole target in black, the borders round the picture included.
    void clear(const pixeltarget& dst) const;

  private:
    // One window column or row: the screen pixel it starts in, and the share (of 256) of the
    // next one.
    struct tap {
        uint16_t at = 0;
        uint16_t next = 0;
    };
    using drawer = void (scaler::*)(const screen::pixels_t&, const pixeltarget&, const rect&) const;
    static void maketaps(std::vector<tap>& taps, int size, int screensize);
    // Window rectangle w, inside the target: at a whole scale each screen row is drawn once and
    // copied, otherwise each window pixel is mixed from its taps.
    template <int bpp>
    void drawwhole(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const;
    template <int bpp>
    void drawsharp(const screen::pixels_t& src, const pixeltarget& dst, const rect& w) const;

    placement p;
    std::array<uint32_t, 16> rgb{}, colours{}; // colours: rgb packed in the target's format
    pixelformat format;
    drawer drawing = nullptr; // chosen by prepare for the scale and the format
    std::vector<tap> cols, rows;
};

} // namespace pw
