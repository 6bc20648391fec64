// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// A glyph of the small stroked font rasterised at one size: the pixels its strokes cover, as
// offsets dy * 640 + dx from the point where the glyph starts on the text's top line, in
// reading order and each pixel once. Rasterised once for every size, so that drawing a text
// (the score is erased and redrawn every frame) only copies pixels.
struct strokeraster {
    const uint16_t* offsets;
    uint16_t count;
    int16_t advance; // pixels to the next glyph
    int16_t width;   // 1 + the largest dx, 0 for a blank
    int16_t top;     // smallest dy
    int16_t bottom;  // largest dy
};

// Sizes 1 to 10 each have their own scale; every size above 10 draws as 10, and sizes below 1
// as 1 (we have no user-defined sizes).
int clampstrokesize(int size);

// A design coordinate at a size: units times the size's scale, truncated toward zero.
int strokescale(int units, int size);

const strokeraster& strokerasterof(int size, unsigned char c);

} // namespace pw
