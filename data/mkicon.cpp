// SPDX-License-Identifier: MIT
// Draws pixelwall's icon with the game's own screen, lines and circles in its 16 colours, and
// writes it as PNGs at whole multiples of its 16 x 16 pixels and as an SVG of one rectangle per
// run of pixels, so that every size is as crisp as the game's own screen; and a maskable one for
// the web app, whose shape the system cuts from its middle.
// Usage: pixelwall-mkicon DIR
//   (writes DIR/16.png ... DIR/512.png, DIR/maskable-512.png and DIR/icon.svg)
#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/screen.h"

namespace {

constexpr int side = 16;
constexpr std::array sizes = {16, 32, 48, 64, 128, 192, 256, 512};
// A maskable icon is cut to any shape inside the circle of 40 % of its size around its middle:
// the drawing at 18 times, 288 pixels, has its corners at 204 pixels from the middle of 512.
constexpr int maskablesize = 512, maskablescale = 18;

// A corner of the game at a sixteenth of its size: two rows of bricks and the start of a third,
// with holes where the ball went through, the magenta ball below them and the white paddle on
// the bottom row. The fourth column is a sliver, as the screen's last brick column is.
void drawicon(pw::screen& s) {
    constexpr int brickw = 5, brickh = 3;
    constexpr int colours[3][4] = {{12, 14, 10, 9}, {3, 0, 13, 6}, {2, 0, 0, 4}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            s.setcolor(colours[r][c]);
            for (int y = r * brickh; y < (r + 1) * brickh; ++y)
                s.line(c * brickw, y, c * brickw + brickw - 1, y);
        }
    s.setcolor(5);
    s.circle(6, 11, 2);
    s.setcolor(15);
    s.line(3, 15, 10, 15);
}

// libpng reports errors by longjmp: everything it may skip over is made before the jump point.
// The drawing at a whole scale, in the middle of a square of size pixels on the black.
bool writepng(const std::string& path, const pw::screen& s, int scale, int size_) {
    const auto size = static_cast<png_uint_32>(size_);
    const int border = (size_ - side * scale) / 2;
    std::vector<png_byte> row(size);
    std::array<png_color, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {static_cast<png_byte>(pw::palette[i] >> 16),
                      static_cast<png_byte>(pw::palette[i] >> 8),
                      static_cast<png_byte>(pw::palette[i])};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < size; ++y) {
        for (png_uint_32 x = 0; x < size; ++x) {
            const int ix = static_cast<int>(x) - border, iy = static_cast<int>(y) - border;
            const bool in = ix >= 0 && iy >= 0 && ix < side * scale && iy < side * scale;
            row[x] = static_cast<png_byte>(in ? s.getpixel(ix / scale, iy / scale) : 0);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writesvg(const std::string& path, const pw::screen& s) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                 "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                 side, side, side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side;) {
            const int c = s.getpixel(x, y);
            int end = x + 1;
            while (end < side && s.getpixel(end, y) == c) ++end;
            std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n",
                         x, y, end - x, static_cast<unsigned>(pw::palette[static_cast<size_t>(c)]));
            x = end;
        }
    std::fprintf(f, "</svg>\n");
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixelwall-mkicon DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    auto s = std::make_unique<pw::screen>();
    drawicon(*s);
    for (int size : sizes)
        if (!writepng(dir + "/" + std::to_string(size) + ".png", *s, size / side, size)) {
            std::fprintf(stderr, "pixelwall-mkicon: cannot write %s/%d.png\n", dir.c_str(), size);
            return 1;
        }
    if (!writepng(dir + "/maskable-512.png", *s, maskablescale, maskablesize)) {
        std::fprintf(stderr, "pixelwall-mkicon: cannot write %s/maskable-512.png\n", dir.c_str());
        return 1;
    }
    if (!writesvg(dir + "/icon.svg", *s)) {
        std::fprintf(stderr, "pixelwall-mkicon: cannot write %s/icon.svg\n", dir.c_str());
        return 1;
    }
    return 0;
}
