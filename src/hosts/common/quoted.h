// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pw {

// A value from a file or the command line, quoted in a message: short, and with nothing that
// could upset a terminal (an escape sequence, a carriage return): every byte outside printable
// ASCII shows as '?'. Cut after most bytes.
inline std::string quoted(std::string_view text, std::size_t most = 24) {
    std::string q(1, '\'');
    for (std::size_t i = 0; i < text.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        q += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    if (text.size() > most) q += "...";
    return q + "'";
}

} // namespace pw
