// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// A key of the player's keyboard that types another code: the host's name of the key, and the
// code the game reads instead.
struct mappedkey {
    std::string name;
    uint8_t code = 0;
};

// The preset that puts the game on the cursor keys.
inline constexpr std::string_view arrowsmap = "Left=j,Right=l,Up=k,Space=k";

// A key map as the player writes it: "arrows", or NAME=KEY pairs separated by commas, where KEY
// is one character, which stands for itself, or a code from 0 to 255 in two or more digits
// (so "5" is the digit and "05" the code 5). The names are the host's to check. Returns false
// and the fault when the text is not a key map.
bool parsekeymap(std::string_view text, std::vector<mappedkey>& out, std::string& error);

// Whether a key is one of the window's own (PrintScreen, Pause, in any case): it never reaches
// the game, so it can be neither mapped nor made the second key for pictures.
bool ishostkey(std::string_view name);

} // namespace pw
