// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pw {

// The fonts the game selects by number, and the one direction it writes in.
namespace font {
inline constexpr int bitmap = 0, small = 2;
} // namespace font
inline constexpr int horizontal = 0;

inline constexpr int screenwidth = 640;
inline constexpr int screenheight = 480;

// The 640 x 480, 16-colour graphics screen: a framebuffer of colour indices and the drawing
// state that graphics start-up leaves (copy mode, solid one-pixel lines, clipping to the
// screen, the 8 x 8 font at size 1, drawing colour 15). The game keeps no other record of
// the wall than these pixels, so every call here is exact to the pixel.
class screen {
  public:
    using pixels_t = std::array<uint8_t, screenwidth * screenheight>;

    // Graphics start-up on a VGA display: the screen cleared and the drawing state back to the
    // start (colour 15, the 8 x 8 font at size 1). The driver and mode chosen are written back,
    // as the original's start-up had them written: 9 (VGA) and 2 (its 640 x 480 mode).
    void initgraph(int16_t& driver, int16_t& mode) {
        clearviewport();
        color = startcolor;
        currentfont = font::bitmap;
        charsize = 1;
        driver = 9;
        mode = 2;
    }
    void clearviewport() { pix.fill(0); }
    void setcolor(int c) { color = static_cast<uint8_t>(c & 15); }
    int getcolor() const { return color; }

    // Off the screen a read gives 0, so a probe that leaves the screen never finds a brick.
    int getpixel(int x, int y) const {
        return onscreen(x, y) ? pix[static_cast<std::size_t>(y * screenwidth + x)] : 0;
    }
    void putpixel(int x, int y, int c) {
        if (onscreen(x, y))
            pix[static_cast<std::size_t>(y * screenwidth + x)] = static_cast<uint8_t>(c & 15);
    }

    // Bresenham, both end points drawn, every pixel clipped to the screen.
    void line(int x1, int y1, int x2, int y2);
    // The midpoint circle: the same centre and radius always give the same pixels, so
    // drawing it again in colour 0 removes it exactly.
    void circle(int cx, int cy, int r);

    // Text: font 0 is the 8 x 8 bitmap font, font 2 the small stroked font (see `font`).
    // Anchored at the text's top left, horizontal. Only the glyphs' own pixels are painted.
    void settextstyle(int number, int direction, int size);
    void outtextxy(int x, int y, const char* text);
    // How far right of a text's start the text after its first count characters would start,
    // in the current style.
    int textwidth(const char* text, size_t count) const;
    int textfont() const { return currentfont; }
    int textsize() const { return charsize; }

    const pixels_t& pixels() const { return pix; }
    pixels_t& pixels() { return pix; }

    static bool onscreen(int x, int y) {
        return static_cast<unsigned>(x) < static_cast<unsigned>(screenwidth) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(screenheight);
    }

  private:
    void plot(int x, int y) {
        if (onscreen(x, y)) pix[static_cast<std::size_t>(y * screenwidth + x)] = color;
    }
    void hspan(int x1, int x2, int y);
    void vspan(int x, int y1, int y2);

    static constexpr uint8_t startcolor = 15;

    pixels_t pix{};
    uint8_t color = startcolor;
    int currentfont = font::bitmap;
    int charsize = 1;
};

} // namespace pw
