// SPDX-License-Identifier: MIT
#pragma once
// Reads a screenshot back, for tests: the header, the palette and each pixel's index.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pw::test {

// Decodes a PNG file with libpng into a plain struct that tests can compare. readpng takes the
// header and palette first, then the rows into one block, where pixel (x, y) is at y * width + x.
// ok turns true only after the end of the file has been read too, so check it before using the
// other fields.
struct pngimage {
    bool ok = false;
    unsigned width = 0, height = 0;
    // No PNG colour type is -1. The depth is the file's own: a 4-bit image reports 4 although
    // index holds whole bytes.
    int colortype = -1, bitdepth = 0;
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<uint8_t> index;    // one byte a pixel, row by row
};

inline pngimage readpng(const std::string& path) {
    pngimage img;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a failure by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        img.ok = false;
        return img;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    img.width = png_get_image_width(png, info);
    img.height = png_get_image_height(png, info);
    img.colortype = png_get_color_type(png, info);
    img.bitdepth = png_get_bit_depth(png, info);
    png_colorp colors = nullptr;
    int n = 0;
    // Without a palette chunk the vector stays empty.
    if (png_get_PLTE(png, info, &colors, &n))
        for (int i = 0; i < n; ++i)
            img.palette.push_back(uint32_t(colors[i].red) << 16 | uint32_t(colors[i].green) << 8 |
                                  colors[i].blue);
    // Must come before png_read_update_info, which applies it.
    if (img.bitdepth < 8) png_set_packing(png); // one index per byte
    png_read_update_info(png, info);
    img.index.resize(size_t(img.width) * img.height);
    for (unsigned y = 0; y < img.height; ++y)
        png_read_row(png, &img.index[size_t(y) * img.width], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    img.ok = true;
    return img;
}

} // namespace pw::test
