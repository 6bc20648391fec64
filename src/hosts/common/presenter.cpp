// SPDX-License-Identifier: MIT
#include "hosts/common/presenter.h"

namespace pw {

void presenter::place(const placement& p, const pixelformat& f) {
    scale.prepare(p, palettecolours(colours), f);
    isplaced = true;
    whole = true;
}

void presenter::recolour(palettekind k) {
    colours = k;
    // Before the first place there is no format to prepare with; the stored choice is picked up by
    // that place.
    if (!isplaced) return;
    // Copies: prepare writes over the scaler's own placement and format.
    const placement p = scale.placed();
    const pixelformat f = scale.formatted();
    place(p, f);
}

bool presenter::present(const screen& scr, presenttarget& target) {
    if (!isplaced) return false;
    const std::size_t n = whole ? 0 : changefinder::find(scr.pixels(), image->pixels(), changes);
    // With nothing changed the target is not even opened, so show is not owed.
    if (!whole && n == 0) return false;
    const pixeltarget t = target.open();
    // Leaving here keeps the image and the whole flag as they were, so a later present finds the
    // same work again.
    if (!t.pixels) return false;
    if (whole) {
        const placement& p = scale.placed();
        if (p.ox > 0 || p.oy > 0 || p.ox + p.w < t.w || p.oy + p.h < t.h) scale.clear(t);
        scale.draw(scr.pixels(), rect{0, 0, screenwidth, screenheight}, t);
        // The screen passed in may be shown() itself, which needs no copy.
        if (&scr != image.get()) image->pixels() = scr.pixels();
        whole = false;
        drawn[0] = rect{0, 0, t.w, t.h};
        target.show(std::span(drawn.data(), 1));
        return true;
    }
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const rect& r = changes[i];
        scale.draw(scr.pixels(), r, t);
        // Done even for a change outside the window, or the next comparison would find it again.
        copyrect(scr.pixels(), image->pixels(), r);
        const rect w = windowrect(r, scale.placed(), t.w, t.h);
        if (!w.empty()) drawn[m++] = w;
    }
    target.show(std::span(drawn.data(), m));
    return true;
}

} // namespace pw
