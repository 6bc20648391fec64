// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

namespace pw {

// One glyph of the 8 x 8 font: eight rows, top first; bit 7 of a row is the cell's leftmost
// column. Printable ASCII (32 to 126) has glyphs; every other code is blank.
using bitmapglyph = std::array<uint8_t, 8>;

const bitmapglyph& bitmapglyphof(unsigned char c);

} // namespace pw
