// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

namespace pw {

// The PC's default 16-colour palette, as 0xRRGGBB. Colour 0 is the background and "empty".
inline constexpr std::array<uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The colours by name, as indices into the palette.
namespace colour {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                     lightgrey = 7, darkgrey = 8, lightblue = 9, lightgreen = 10, lightcyan = 11,
                     lightred = 12, lightmagenta = 13, yellow = 14, white = 15;
} // namespace colour

} // namespace pw
