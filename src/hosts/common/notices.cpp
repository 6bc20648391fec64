// SPDX-License-Identifier: MIT
#include "hosts/common/notices.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/fonts/bitmapfont.h"

namespace pw {

namespace {

// Turns the notices' text into a box of pixels over the picture. relist rebuilds the list of
// lines, laynotices works out the box and text scale for them, and drawnotices paints from that
// layout, so both must be given the same lines. All painting goes through fill, which does the
// clipping.
constexpr int glyph = 8;
constexpr int pad = 4;     // in text pixels, round the text
constexpr int leading = 3; // between lines

// A pixel's bytes, low byte first, as the format lays them out.
void fill(const pixeltarget& t, int bpp, rect r, uint32_t c) {
    // Clipped to the target, so a rectangle partly outside is cut and one wholly outside leaves
    // the loops nothing to do.
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, t.w), y1 = std::min(r.y + r.h, t.h);
    const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                       static_cast<uint8_t>(c >> 16),
                                       static_cast<uint8_t>(c >> 24)};
    // Only the first bpp of the four bytes are copied, so bpp must not exceed 4.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            std::memcpy(t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch +
                            static_cast<std::ptrdiff_t>(x) * bpp,
                        bytes.data(), static_cast<std::size_t>(bpp));
}

} // namespace

void noticeboard::relist() {
    // The entries are views into held and said, not copies, so they must be made again whenever
    // either string changes. Two entries at most, which the constructor has reserved.
    shown.clear();
    if (!held.empty()) shown.emplace_back(held);
    if (!said.empty()) shown.emplace_back(said);
}

noticelayout laynotices(const std::vector<std::string_view>& lines, const placement& p, int w,
                        int h) {
    noticelayout l;
    if (lines.empty()) return l;
    // A placement scale below 1 still gives readable text.
    l.textscale = std::max(1, p.scale);
    std::size_t longest = 0;
    for (std::string_view s : lines) longest = std::max(longest, s.size());
    const int k = l.textscale;
    const int bw = (static_cast<int>(longest) * glyph + 2 * pad) * k;
    // The last line has no leading under it: two lines at scale 2 make (2 * 11 - 3 + 8) * 2 = 54
    // pixels.
    const int bh = (static_cast<int>(lines.size()) * (glyph + leading) - leading + 2 * pad) * k;
    // Centred on the picture where it fits, kept inside the window where it does not.
    const int cx = std::clamp(p.ox + p.w / 2, 0, w);
    // std::clamp needs its upper bound not below the lower, hence the max: a box wider than the
    // window starts at 0 and is cut to w below.
    const int x = std::clamp(cx - bw / 2, 0, std::max(0, w - bw));
    const int y = std::clamp(p.oy + p.h * 3 / 8, 0, std::max(0, h - bh));
    l.box = rect{x, y, std::min(bw, w), std::min(bh, h)};
    return l;
}

void drawnotices(const std::vector<std::string_view>& lines, const noticelayout& l,
                 const pixeltarget& t, const pixelformat& f, uint32_t fgrgb, uint32_t bgrgb) {
    if (l.box.empty() || !t.pixels) return;
    const int k = l.textscale, bpp = f.bytesperpixel;
    const uint32_t fg = f.pack(fgrgb), bg = f.pack(bgrgb);
    fill(t, bpp, l.box, bg);
    // A rim of one text pixel, so that the box stands apart from black play.
    fill(t, bpp, rect{l.box.x, l.box.y, l.box.w, k}, fg);
    // The rim goes over the background already filled, so the order of these calls matters.
    fill(t, bpp, rect{l.box.x, l.box.y + l.box.h - k, l.box.w, k}, fg);
    fill(t, bpp, rect{l.box.x, l.box.y, k, l.box.h}, fg);
    fill(t, bpp, rect{l.box.x + l.box.w - k, l.box.y, k, l.box.h}, fg);
    // Text may run down to the rim but stops at the padding on the right; this matters only when
    // the box was cut to the window.
    const int right = l.box.x + l.box.w - pad * k, bottom = l.box.y + l.box.h - k;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int top = l.box.y + (pad + static_cast<int>(n) * (glyph + leading)) * k;
        for (std::size_t i = 0; i < lines[n].size(); ++i) {
            const bitmapglyph& g = bitmapglyphof(static_cast<unsigned char>(lines[n][i]));
            const int left = l.box.x + (pad + static_cast<int>(i) * glyph) * k;
            // The high bit of each row byte is the leftmost pixel; a set bit becomes a k x k
            // square.
            for (int row = 0; row < glyph; ++row)
                for (int col = 0; col < glyph; ++col)
                    if (g[static_cast<std::size_t>(row)] & (0x80 >> col)) {
                        const rect dot{left + col * k, top + row * k, k, k};
                        // A square that does not fit whole is dropped, so text in a cut box never
                        // crosses the right or bottom rim.
                        if (dot.x + dot.w <= right && dot.y + dot.h <= bottom)
                            fill(t, bpp, dot, fg);
                    }
        }
    }
}

} // namespace pw
