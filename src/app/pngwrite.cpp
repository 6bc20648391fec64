// SPDX-License-Identifier: MIT
#include "app/pngwrite.h"

#include <png.h>

#include <array>
#include <cstdio>

namespace pw {

// libpng reports errors by longjmp; everything it may skip over is plain data.
bool writepng(std::FILE* f, const screen& scr, palettekind colours) {
    // Failures are reported by the caller in one line of its own; libpng says nothing.
    const auto quietfail = [](png_structp p, png_const_charp) { png_longjmp(p, 1); };
    const auto quietwarning = [](png_structp, png_const_charp) {};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietfail, quietwarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        // No info struct exists yet, so only the write struct is freed.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Four bits a pixel, so one byte holds two and a row needs half the width in bytes.
    std::array<uint8_t, screenwidth / 2> row{};
    // Zero on the first pass; a libpng error in any later call jumps back here with 1, and both
    // structs are freed. The stream stays open for the caller.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, screenwidth, screenheight, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const std::array<uint32_t, 16>& rgb = palettecolours(colours);
    std::array<png_color, 16> colors{};
    // Red is the high byte: 0x12AB34 gives 0x12, 0xAB, 0x34, each cast keeping the low eight bits.
    for (size_t i = 0; i < rgb.size(); ++i)
        colors[i] = {static_cast<png_byte>(rgb[i] >> 16), static_cast<png_byte>(rgb[i] >> 8),
                     static_cast<png_byte>(rgb[i])};
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    png_write_info(png, info);
    const auto& pix = scr.pixels();
    for (int y = 0; y < screenheight; ++y) {
        const uint8_t* src = &pix[static_cast<size_t>(y * screenwidth)];
        // The left pixel takes the high half, as PNG orders them: indices 3 and 12 make 0x3C.
        for (int x = 0; x < screenwidth / 2; ++x)
            row[static_cast<size_t>(x)] =
                static_cast<uint8_t>((src[2 * x] << 4) | (src[2 * x + 1] & 15));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Bytes may still sit in the stream's buffer, so the caller's close can yet fail.
    return true;
}

} // namespace pw
