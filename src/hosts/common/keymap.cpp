// SPDX-License-Identifier: MIT
#include "hosts/common/keymap.h"

#include "hosts/common/quoted.h"
#include "hosts/common/wholenumber.h"

namespace pw {

namespace {

// SDL's key names, as the window looks them up, are the same key in any case: "a" and "A",
// "Left" and "left".
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool samekeyname(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

// The window's own keys: they never reach the game, so a map of them would never be used.
// SysReq is PrintScreen's other legend: the Linux console's driver gives the key by that name.
constexpr std::string_view hostkeys[] = {"PrintScreen", "SysReq", "Pause"};

} // namespace

bool ishostkey(std::string_view name) {
    for (const std::string_view host : hostkeys)
        if (samekeyname(name, host)) return true;
    return false;
}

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
            error = quoted(pair) + " is not KEY=CODE";
            return false;
        }
        mappedkey m{std::string(pair.substr(0, eq)), 0};
        const std::string_view code = pair.substr(eq + 1);
        unsigned v = 0;
        if (code.size() == 1) {
            v = static_cast<unsigned char>(code[0]);
        } else if (!wholenumber<unsigned>(code, 0, 255, v)) {
            error = quoted(code) + " is neither one character nor a code from 0 to 255";
            return false;
        }
        if (ishostkey(m.name)) {
            error = quoted(m.name) + " is the window's own key: it never reaches the game";
            return false;
        }
        m.code = static_cast<uint8_t>(v);
        for (const mappedkey& k : out)
            if (samekeyname(k.name, m.name)) {
                error = quoted(m.name) + " is mapped twice";
                return false;
            }
        out.push_back(std::move(m));
    }
    return true;
}

} // namespace pw
