// SPDX-License-Identifier: MIT
#include "display/panel.h"

#include "platform/palette.h"

namespace pw {

namespace {

// Each line keeps the length in characters that the panel's layout was planned for: the
// red lines run at 8 pixels a character, and the grey ones are sized to fit beside the score.
static_assert(sizeof(panel::toolcredit) - 1 == 54);
static_assert(sizeof(panel::title) - 1 == 56);
static_assert(sizeof(panel::dedication1) - 1 == 30);
static_assert(sizeof(panel::dedication2) - 1 == 26);
static_assert(sizeof(panel::dedication3) - 1 == 37);
static_assert(sizeof(panel::blessing) - 1 == 33);
static_assert(sizeof(panel::exclamation) - 1 == 17);
static_assert(sizeof(panel::help) - 1 == 39);
static_assert(sizeof(panel::thanks) - 1 == 23);
static_assert(sizeof(panel::docscredit) - 1 == 38);
static_assert(sizeof(panel::buildcredit) - 1 == 28);
// The circled C covers x 273 to 289 and rows 395 to 411, over the tool credit's 33rd to 35th
// characters (x 268 to 291). Those must be blanks, and so must one character on either side of
// them, so that no letter touches the circle; the circle's lowest rows reach into the title
// line's first two rows, so the title is blank under it too.
constexpr bool blanks(const char* text, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (text[i] != ' ') return false;
    return true;
}
static_assert(blanks(panel::toolcredit, 31, 35));
static_assert(blanks(panel::title, 32, 34));

} // namespace

// The order of the calls is the panel: the mark comes first and the red line after it, whose
// blanks paint nothing, so the mark survives. Colour and text style carry from one text to the
// next, which is why the last three lines share the help line's small size.
void drawcredits(const gamestate&, platform& pf) {
    screen& s = pf.scr;
    const int16_t xshf = 280, yshf = 402, cpyr = 8;
    s.setcolor(colour::white);
    s.outtextxy(xshf - 2, yshf - 2, "C");
    s.setcolor(colour::lightred);
    s.circle(xshf + 1, yshf + 1, cpyr);
    s.outtextxy(12, 400, panel::toolcredit);
    s.outtextxy(12, 410, panel::title);
    s.outtextxy(12, 420, panel::dedication1);
    s.outtextxy(12, 430, panel::dedication2);
    s.outtextxy(12, 440, panel::dedication3);
    s.setcolor(colour::yellow);
    s.outtextxy(12, 359, panel::blessing);
    s.setcolor(colour::lightgreen);
    s.settextstyle(font::small, horizontal, 8);
    s.outtextxy(12, 370, panel::exclamation);
    s.settextstyle(font::small, horizontal, 5);
    s.outtextxy(12, 450, panel::help);
    s.setcolor(colour::magenta);
    s.outtextxy(12, 468, panel::thanks);
    s.setcolor(colour::darkgrey);
    s.outtextxy(350, 430, panel::docscredit);
    s.outtextxy(350, 450, panel::buildcredit);
}

} // namespace pw
