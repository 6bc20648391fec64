// SPDX-License-Identifier: MIT
#pragma once
#include <charconv>
#include <string_view>

namespace pw {

// A whole number from lo to hi written in digits only: no sign, no spaces, no base prefix, as
// options, settings, key maps and demo files take their numbers.
template <class T> bool wholenumber(std::string_view text, T lo, T hi, T& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace pw
