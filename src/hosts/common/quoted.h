// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pw {

// Text from outside (a value, a file or folder name, a variable) as a message may show it:
// every byte outside printable ASCII shows as '?', so that nothing in it can upset a terminal
// (an escape sequence, a carriage return, a C1 control).
inline std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return out;
}

// A value quoted in a message: printable, between single quotes, and short: cut after most
// bytes.
inline std::string quoted(std::string_view text, std::size_t most = 24) {
    std::string q(1, '\'');
    q += printable(text.substr(0, most));
    if (text.size() > most) q += "...";
    q += '\'';
    return q;
}

// The longest a file or folder name may be, so a name in a message is shown whole.
inline constexpr std::size_t pathmost = 4096;

// A file or folder name quoted in a message: whole, and printable.
inline std::string quotedpath(std::string_view path) {
    return quoted(path, pathmost);
}

} // namespace pw
