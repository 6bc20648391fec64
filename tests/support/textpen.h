// SPDX-License-Identifier: MIT
#pragma once
// The pen a screen draws text with (colour, font, size), and a text drawn alone with one: what
// the panel, the score and the win message are held to.
#include <memory>
#include <ostream>

#include "platform/screen.h"

namespace pw::test {

struct pen {
    int colour = 15, font = 0, size = 1; // as a fresh screen has it: white, the bitmap font
    bool operator==(const pen&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const pen& p) {
    return o << "colour " << p.colour << ", font " << p.font << ", size " << p.size;
}

// The pen a screen's next drawing would use: what the drawing before it left behind.
inline pen penof(const screen& s) {
    return {s.getcolor(), s.textfont(), s.textsize()};
}

// The text alone on a black screen, anchored at (x, y) as outtextxy anchors it.
inline std::unique_ptr<screen> textalone(int x, int y, const pen& p, const char* text) {
    auto s = std::make_unique<screen>();
    s->setcolor(p.colour);
    s->settextstyle(p.font, 0, p.size);
    s->outtextxy(x, y, text);
    return s;
}

} // namespace pw::test
