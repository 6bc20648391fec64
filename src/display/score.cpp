#include "display/score.h"

namespace pw {

namespace {
constexpr int scorex = 350, scorey = 350; // on the paddle row; the glyphs lie below it
constexpr int scorefont = 2, scoresize = 12;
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
void showscore(gamestate& g, platform& pf) {
    pf.scr.setcolor(0);
    pf.scr.settextstyle(scorefont, 0, scoresize);
    pf.scr.outtextxy(scorex, scorey, g.mystring);
    ultoa10(g.score, g.mystring);
    pf.scr.setcolor(9);
    pf.scr.settextstyle(scorefont, 0, scoresize);
    pf.scr.outtextxy(scorex, scorey, g.mystring);
}

} // namespace pw
