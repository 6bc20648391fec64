// SPDX-License-Identifier: MIT
#include "hosts/common/keymap.h"

#include <charconv>

namespace pw {

namespace {
// 'text' then the rest (built by appending: GCC 12 warns falsely about "'" + std::string).
std::string quoted(std::string_view text, std::string_view rest) {
    std::string s(1, '\'');
    s.append(text).append(1, '\'').append(rest);
    return s;
}
} // namespace

bool parsekeymap(std::string_view text, std::vector<mappedkey>& out, std::string& error) {
    if (text == "arrows") text = arrowsmap;
    out.clear();
    if (text.empty()) {
        error = "an empty key map";
        return false;
    }
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t eq = pair.rfind('=');
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == pair.size()) {
            error = quoted(pair, " is not KEY=CODE");
            return false;
        }
        mappedkey m{std::string(pair.substr(0, eq)), 0};
        const std::string_view code = pair.substr(eq + 1);
        unsigned v = 0;
        if (code.size() == 1) {
            v = static_cast<unsigned char>(code[0]);
        } else {
            const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), v);
            if (ec != std::errc() || end != code.data() + code.size() || v > 255) {
                error = quoted(code, " is neither one character nor a code from 0 to 255");
                return false;
            }
        }
        m.code = static_cast<uint8_t>(v);
        for (const mappedkey& k : out)
            if (k.name == m.name) {
                error = quoted(m.name, " is mapped twice");
                return false;
            }
        out.push_back(std::move(m));
    }
    return true;
}

} // namespace pw
