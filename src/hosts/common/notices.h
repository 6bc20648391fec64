// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/pixelformat.h"
#include "hosts/common/placement.h"

namespace pw {

// What the window has to tell the player, shown over the presented picture and never drawn
// into the game's screen (so screenshots, traces and the game stay as they are): a notice held
// while a state lasts (paused), and one said for a few seconds (a picture saved, the sound
// lost or back, Caps Lock on, the scale reduced), the newer of those replacing the older.
class noticeboard {
  public:
    static constexpr uint64_t sayfor_ms = 4000;

    noticeboard() { shown.reserve(2); }
    void hold(std::string text) {
        held = std::move(text);
        relist();
    }
    void release() {
        held.clear();
        relist();
    }
    void say(std::string text, uint64_t now_ms) {
        said = std::move(text);
        saiduntil = now_ms + sayfor_ms;
        relist();
    }
    // Takes back a said notice that no longer holds (Caps Lock off again); true if it was
    // the one shown.
    bool unsay(std::string_view text) {
        if (said.empty() || said != text) return false;
        said.clear();
        relist();
        return true;
    }
    // Forgets a said notice whose time is up; true when that changed what is shown.
    bool expire(uint64_t now_ms) {
        if (said.empty() || now_ms < saiduntil) return false;
        said.clear();
        relist();
        return true;
    }
    // The lines shown, the held one first; none when there is nothing to say. Made when they
    // change, not when asked: a frame that draws them allocates nothing.
    const std::vector<std::string_view>& lines() const { return shown; }

  private:
    void relist();

    std::string held, said;
    uint64_t saiduntil = 0;
    std::vector<std::string_view> shown;
};

// Where the notices' box goes for a picture placed so in a window of w x h, and how large its
// text is: the game's 8 x 8 font at the picture's whole scale, centred across the picture, in
// the open playfield below the wall (three eighths down). Empty with no lines.
struct noticelayout {
    rect box;
    int textscale = 1;
};
noticelayout laynotices(const std::vector<std::string_view>& lines, const placement& p, int w,
                        int h);

// Draws the box (background colour bg, a rim and the text in fg, both 0xRRGGBB) into the
// target, whose pixels are of format f.
void drawnotices(const std::vector<std::string_view>& lines, const noticelayout& l,
                 const pixeltarget& t, const pixelformat& f, uint32_t fg, uint32_t bg);

} // namespace pw
