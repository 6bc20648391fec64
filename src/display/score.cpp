// SPDX-License-Identifier: MIT
#include "display/score.h"

#include <cstring>

#include "platform/palette.h"

namespace pw {

namespace {
constexpr int scorex = 350, scorey = 350; // on the paddle row; the glyphs lie below it
constexpr int scorefont = font::small, scoresize = 12;
} // namespace

void capscore(gamestate& g) {
    if (g.score > scoreceiling) g.score = scoreceiling;
}

void ultoa10(uint32_t value, char* buf) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) buf[i] = digits[n - 1 - i];
    buf[n] = '\0';
}

// The text in the buffer is what the screen shows, so drawing it again in black removes it
// exactly, however many digits the new score has. It is redrawn every frame, changed or not.
// Erasing leading characters that the new text repeats at the same places would be undone by
// the redraw, pixel for pixel, so only the characters from the first change on are erased.
void showscore(gamestate& g, platform& pf) {
    char next[11];
    ultoa10(g.score, next);
    size_t same = 0;
    while (next[same] != '\0' && next[same] == g.mystring[same]) ++same;
    pf.scr.setcolor(colour::black);
    pf.scr.settextstyle(scorefont, horizontal, scoresize);
    pf.scr.outtextxy(scorex + pf.scr.textwidth(g.mystring, same), scorey, g.mystring + same);
    std::memcpy(g.mystring, next, std::strlen(next) + 1);
    pf.scr.setcolor(colour::lightblue);
    pf.scr.settextstyle(scorefont, horizontal, scoresize);
    pf.scr.outtextxy(scorex, scorey, g.mystring);
}

} // namespace pw
