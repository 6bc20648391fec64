// SPDX-License-Identifier: MIT
#include "hosts/common/pckeys.h"

#include "hosts/common/quoted.h"
#include "hosts/common/wholenumber.h"

namespace pw {

namespace {

pccodes one(int c) {
    return {1, {static_cast<uint8_t>(c), 0}};
}
pccodes extended(int scan) {
    return {2, {0, static_cast<uint8_t>(scan)}};
}

// The PC's scan codes of the letter keys, a to z, at their place on a US keyboard.
constexpr std::array<uint8_t, 26> letterscan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct navkey {
    pckey key;
    uint8_t plain;
    uint8_t ctrl; // 0: Ctrl changes nothing
};

// Cursor block: the BIOS gives these with Ctrl as their own codes.
constexpr std::array<navkey, 10> navkeys = {{
    {pckey::up, 72, 141},
    {pckey::down, 80, 145},
    {pckey::left, 75, 115},
    {pckey::right, 77, 116},
    {pckey::home, 71, 119},
    {pckey::end, 79, 117},
    {pckey::pageup, 73, 132},
    {pckey::pagedown, 81, 118},
    {pckey::insert, 82, 146},
    {pckey::del, 83, 147},
}};

// F1 to F10 run 59-68 plain, 84-93 with Shift, 94-103 with Ctrl, 104-113 with Alt; F11 and
// F12 came later and got codes of their own.
int functionscan(int n, const keystroke& k) {
    const bool alt = k.alt || k.altgr;
    if (n <= 10) {
        if (alt) return 103 + n;
        if (k.ctrl) return 93 + n;
        if (k.shift) return 83 + n;
        return 58 + n;
    }
    const int i = n - 11; // 0 for F11, 1 for F12
    if (alt) return 139 + i;
    if (k.ctrl) return 137 + i;
    if (k.shift) return 135 + i;
    return 133 + i;
}

// Unicode code points of the PC's characters 128 to 175 (accented letters, currency, the
// Spanish marks, fractions and guillemets), the ones a European keyboard types.
constexpr std::array<uint16_t, 48> pcupper = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0,   0xE5,   0xE7,  0xEA, 0xEB, 0xE8, 0xEF,
    0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6,   0xC6,   0xF4,  0xF6, 0xF2, 0xFB, 0xF9,
    0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5,   0x20A7, 0x192, 0xE1, 0xED, 0xF3, 0xFA,
    0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC,   0xBD,  0xBC, 0xA1, 0xAB, 0xBB,
};

struct pcextra {
    uint16_t unicode;
    uint8_t code;
};
constexpr std::array<pcextra, 6> pcextras = {
    {{0xDF, 225}, {0xB5, 230}, {0xB1, 241}, {0xF7, 246}, {0xB0, 248}, {0xB2, 253}}};

// Decodes one UTF-8 character; returns -1 for anything malformed.
long decodeutf8(const unsigned char* s, std::size_t& used) {
    used = 1;
    if (s[0] < 0x80) return s[0];
    std::size_t n = 0;
    long cp = 0;
    if ((s[0] & 0xE0) == 0xC0)
        n = 1, cp = s[0] & 0x1F;
    else if ((s[0] & 0xF0) == 0xE0)
        n = 2, cp = s[0] & 0x0F;
    else if ((s[0] & 0xF8) == 0xF0)
        n = 3, cp = s[0] & 0x07;
    else
        return -1;
    for (std::size_t i = 1; i <= n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    used = n + 1;
    return cp;
}

} // namespace

bool isfullscreentoggle(const keystroke& k) {
    return k.key == pckey::enter && (k.alt || k.altgr);
}

pccodes keydowncodes(const keystroke& k) {
    switch (k.key) {
    case pckey::enter:
        return one(13);
    case pckey::escape:
        return one(27);
    case pckey::backspace:
        return one(8);
    case pckey::tab:
        return k.shift ? extended(15) : one(9);
    case pckey::letter:
        if (k.index >= letterscan.size()) return {};
        if (k.ctrl) return one(k.index + 1);
        if (k.alt) return extended(letterscan[k.index]);
        return {};
    case pckey::digit:
        if (k.alt && k.index <= 9) return extended(k.index == 0 ? 129 : 119 + k.index);
        return {};
    case pckey::function:
        if (k.index >= 1 && k.index <= 12) return extended(functionscan(k.index, k));
        return {};
    case pckey::other:
        return {};
    default:
        break;
    }
    for (const navkey& n : navkeys)
        if (n.key == k.key) return extended(k.ctrl && n.ctrl ? n.ctrl : n.plain);
    return {};
}

pccodes textcodes(const char* utf8, std::size_t& used) {
    const long cp = decodeutf8(reinterpret_cast<const unsigned char*>(utf8), used);
    if (cp >= 32 && cp < 127) return one(static_cast<int>(cp));
    for (std::size_t i = 0; i < pcupper.size(); ++i)
        if (pcupper[i] == cp) return one(128 + static_cast<int>(i));
    for (const pcextra& e : pcextras)
        if (e.unicode == cp) return one(e.code);
    return {};
}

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
constexpr std::string_view hostkeys[] = {"PrintScreen", "Pause"};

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
        for (const std::string_view host : hostkeys)
            if (samekeyname(m.name, host)) {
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
