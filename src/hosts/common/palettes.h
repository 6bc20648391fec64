// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

#include "platform/palette.h"

namespace pw {

// The colours a host shows the game's 16 colour indices in. The game draws indices and reads
// them back; it never sees these, so a palette changes what a player sees and a screenshot
// holds, never what is played.
enum class palettekind : uint8_t { original, highcontrast };

// For colour-blind players: the PC's colours, seven of them moved as little as it takes for any
// two to stay at least 15 apart in CIE 1976 Delta E (12 is the promise), in normal vision and
// under simulated protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes
// 2009, severity 1), where two of the PC's come within 6.3. Black (the background and the
// wall's empty cells) stays black, the paddle's white white, and the ball, the second ball and
// the words on black keep or gain light: green, cyan, red, the ball's magenta, light green,
// light cyan and yellow moved.
inline constexpr std::array<uint32_t, 16> highcontrastpalette = {
    0x000000, 0x0000AA, 0x28B607, 0x008D90, 0x9E0000, 0xC02EC3, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x75F255, 0x35F2FE, 0xFF5555, 0xFF55FF, 0xF6F641, 0xFFFFFF,
};

inline const std::array<uint32_t, 16>& palettecolours(palettekind k) {
    return k == palettekind::highcontrast ? highcontrastpalette : palette;
}

} // namespace pw
