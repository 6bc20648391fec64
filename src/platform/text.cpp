// SPDX-License-Identifier: MIT
#include <cstddef>

#include "platform/fonts/bitmapfont.h"
#include "platform/fonts/strokeraster.h"
#include "platform/screen.h"

namespace pw {

// Texts always run horizontally here: the game never writes vertically, so the direction is
// accepted and not used. Font 0 is the 8 x 8 bitmap font; every other font number draws with
// our small stroked font, the only stroked font we have.
void screen::settextstyle(int number, int /*direction*/, int size) {
    currentfont = number;
    charsize = size;
}

void screen::outtextxy(int x, int y, const char* text) {
    if (currentfont == font::bitmap) {
        // Character i fills the cell at (x + 8i, y), each font pixel a size x size square;
        // blanks of a glyph keep what is under them.
        const int n = charsize < 1 ? 1 : charsize;
        for (const char* s = text; *s; ++s, x += 8 * n) {
            const bitmapglyph& rows = bitmapglyphof(static_cast<unsigned char>(*s));
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (rows[static_cast<size_t>(row)] & (0x80 >> col))
                        for (int dy = 0; dy < n; ++dy)
                            for (int dx = 0; dx < n; ++dx) plot(x + col * n + dx, y + row * n + dy);
        }
        return;
    }
    // The colour, the offsets and the framebuffer are held in locals: every store into the
    // byte-sized pixels could otherwise alias them and force a reload per pixel.
    const uint8_t c = color;
    uint8_t* const fb = pix.data();
    for (const char* s = text; *s; ++s) {
        const strokeraster& g = strokerasterof(charsize, static_cast<unsigned char>(*s));
        const uint16_t* const off = g.offsets;
        const int n = g.count;
        if (x >= 0 && x + g.width <= screenwidth && y + g.top >= 0 && y + g.bottom < screenheight) {
            // Wholly on the screen, which is where the game's texts always are.
            const int at = y * screenwidth + x; // may lie above the screen; at + offset never does
            for (int i = 0; i < n; ++i) fb[at + off[i]] = c;
        } else {
            for (int i = 0; i < n; ++i) plot(x + off[i] % screenwidth, y + off[i] / screenwidth);
        }
        x += g.advance;
    }
}

int screen::textwidth(const char* text, size_t count) const {
    int w = 0;
    for (size_t i = 0; i < count && text[i]; ++i)
        w += currentfont == font::bitmap
                 ? 8 * (charsize < 1 ? 1 : charsize)
                 : strokerasterof(charsize, static_cast<unsigned char>(text[i])).advance;
    return w;
}

} // namespace pw
