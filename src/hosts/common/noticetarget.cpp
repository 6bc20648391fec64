// SPDX-License-Identifier: MIT
#include "hosts/common/noticetarget.h"

#include <algorithm>

namespace pw {

namespace {

// Passes the picture's rectangles on to the inner target, painting the notice box over them first
// where needed. The layout is worked out only when a whole picture is shown and kept for the
// partial shows after it. Rectangles that merely share an edge do not meet.
bool meet(const rect& a, const rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

void noticetarget::show(std::span<const rect> drawn) {
    const bool whole = drawn.size() == 1 && drawn[0].x == 0 && drawn[0].y == 0 &&
                       drawn[0].w == last.w && drawn[0].h == last.h;
    if (whole) layout = laynotices(board.lines(), picture.placed(), last.w, last.h);
    // One overlapping rectangle is enough to have the entire box painted again.
    const bool draw = !layout.box.empty() &&
                      (whole || std::any_of(drawn.begin(), drawn.end(),
                                            [&](const rect& r) { return meet(r, layout.box); }));
    if (!draw) {
        inner->show(drawn);
        return;
    }
    drawnotices(board.lines(), layout, last, format, 0xffff55, 0x0000aa);
    // The last slot is kept for the box.
    const std::size_t n = std::min(drawn.size(), sent.size() - 1);
    std::copy_n(drawn.begin(), n, sent.begin());
    sent[n] = layout.box;
    inner->show(std::span(sent.data(), n + 1));
}

} // namespace pw
