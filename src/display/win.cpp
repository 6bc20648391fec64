// SPDX-License-Identifier: MIT
#include "display/win.h"

#include "platform/palette.h"

namespace pw {

namespace {
constexpr int winx = 225, winy = 200;
constexpr const char* message = "You win!";
constexpr int sweepsteps = 1200;

void drawmessage(platform& pf, int colour) {
    pf.scr.setcolor(colour);
    pf.scr.settextstyle(font::small, horizontal, 12);
    pf.scr.outtextxy(winx, winy, message);
}
} // namespace

// The original wrote the message in black, so nobody ever saw it. We show it in yellow for the
// length of the sweep (the host presents the screen while it waits) and then write it in black
// as the original did: the black strokes take away what the yellow ones painted and anything
// else they cross, so afterwards the screen is the same as the original's.
void youwin(const gamestate&, platform& pf) {
    drawmessage(pf, colour::yellow);
    // One tone per step, rising by 1 Hz; the speaker ignores 18 Hz and below, so the first 19
    // steps are silent. Each step's short busy delay is the host's sweep wait.
    for (int16_t itemp = 0; itemp < sweepsteps; ++itemp) {
        pf.spk.sound(itemp);
        pf.hst->sweepdelay(pf.scr, pf.spk);
    }
    pf.spk.nosound();
    drawmessage(pf, colour::black);
}

} // namespace pw
