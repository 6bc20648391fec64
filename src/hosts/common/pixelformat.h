// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// A window's pixels as the host can write them, in the pixel format the scaler was placed with.
struct pixeltarget {
    uint8_t* pixels = nullptr;
    int pitch = 0; // bytes per row
    int w = 0, h = 0;
};

// How a colour of 8 bits a channel is a target's pixel: each channel loses its low bits and
// goes to its place, the opaque bits (an alpha channel's) are set, and the pixel takes
// bytesperpixel bytes in memory, low byte first.
struct pixelformat {
    int rshift = 16, gshift = 8, bshift = 0;
    int rloss = 0, gloss = 0, bloss = 0;
    uint32_t opaque = 0;
    int bytesperpixel = 4; // 1 to 4
    uint32_t pack(uint32_t r, uint32_t g, uint32_t b) const {
        return (r >> rloss) << rshift | (g >> gloss) << gshift | (b >> bloss) << bshift | opaque;
    }
    // rgb: 0xRRGGBB.
    uint32_t pack(uint32_t rgb) const { return pack(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255); }
};

} // namespace pw
