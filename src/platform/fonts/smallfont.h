// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// Our small stroked font, on a design grid of whole units. A glyph is a set of strokes, each a
// polyline of points "x,h": x from the glyph's left edge, h the height above the baseline
// (descenders negative). Capitals, digits and ascenders stand 6 units tall, the x-height is 4,
// descenders reach 2 below, and the tallest marks (brackets, slashes, "!") rise 7.
namespace smallfont {

inline constexpr int baseline = 8; // units from the text's top anchor down to the baseline
inline constexpr int maxrise = 7;
inline constexpr int maxdescent = 2;
inline constexpr int maxwidth = 7; // the largest x any glyph uses

struct glyph {
    char ch;
    int8_t advance; // units from this glyph's left edge to the next one's
    // Points separated by blanks; "|" lifts the pen. A stroke of one point is a dot.
    const char* path;
};

// Printable ASCII (32 to 126) has glyphs; every other code is a blank of the space's width.
const glyph& glyphof(unsigned char c);

struct point {
    int x, h;
};

// Calls f(a, b) for each segment of a glyph's path; a dot is a segment from a point to itself.
template <class F> constexpr void forsegments(const char* path, F&& f) {
    auto number = [&](const char*& s) {
        const bool negative = *s == '-';
        if (negative) ++s;
        int v = 0;
        while (*s >= '0' && *s <= '9') v = v * 10 + (*s++ - '0');
        return negative ? -v : v;
    };
    const char* s = path;
    bool havelast = false, drawn = false;
    point last{0, 0};
    for (;;) {
        while (*s == ' ') ++s;
        if (*s == '\0' || *s == '|') {
            if (havelast && !drawn) f(last, last);
            havelast = drawn = false;
            if (*s == '\0') return;
            ++s;
            continue;
        }
        point p{0, 0};
        p.x = number(s);
        ++s; // the comma
        p.h = number(s);
        if (havelast) {
            f(last, p);
            drawn = true;
        }
        last = p;
        havelast = true;
    }
}

} // namespace smallfont
} // namespace pw
