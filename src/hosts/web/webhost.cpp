// SPDX-License-Identifier: MIT
#include "hosts/web/webhost.h"

#include <algorithm>

#include "hosts/web/pagecalls.h"
#include "platform/palette.h"

namespace pw {

namespace {

// A frame whose deadline is this close is due now: display frames come at their own rate, and
// waiting for the next one would make a frame late by almost a whole display period.
constexpr uint64_t slack_ns = 4'000'000;

} // namespace

webhost::webhost(int fps, keyboard& k) : clock(fps), kbd(k) {
    // The canvas takes bytes R, G, B, A in memory order.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const uint32_t c = palette[i];
        colours[i] = 0xff000000u | (c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff);
    }
    workstart = static_cast<double>(pacer::now());
}

// A new scale (the page was resized): the whole screen again, into a canvas of the new size.
void webhost::rescale(const screen& scr, int scale) {
    place = placement{scale, 0, 0, screenwidth * scale, screenheight * scale};
    const int w = screenwidth * scale, h = screenheight * scale;
    const pixeltarget t{reinterpret_cast<uint8_t*>(rgba.get()), w * 4, w, h, 4};
    drawscaled(scr.pixels(), rect{0, 0, screenwidth, screenheight}, colours, t, place);
    shown->pixels() = scr.pixels();
    pwjs_setscreen(rgba.get(), scale);
    const int32_t whole[4] = {0, 0, w, h};
    pwjs_upload(whole, 1);
}

void webhost::present(const screen& scr) {
    const int scale = std::clamp(pwjs_scale(), 1, maxscale);
    if (scale != place.scale) {
        rescale(scr, scale);
        return;
    }
    const std::size_t n = changefinder::find(scr.pixels(), shown->pixels(), changes);
    if (n == 0) return;
    const int w = screenwidth * scale, h = screenheight * scale;
    const pixeltarget t{reinterpret_cast<uint8_t*>(rgba.get()), w * 4, w, h, 4};
    for (std::size_t i = 0; i < n; ++i) {
        const rect& r = changes[i];
        drawscaled(scr.pixels(), r, colours, t, place);
        copyrect(scr.pixels(), shown->pixels(), r);
        const rect c = windowrect(r, place, w, h);
        uploads[4 * i] = c.x;
        uploads[4 * i + 1] = c.y;
        uploads[4 * i + 2] = c.w;
        uploads[4 * i + 3] = c.h;
    }
    pwjs_upload(uploads.data(), static_cast<int>(n));
}

void webhost::queue(const pccodes& c) {
    if (npending < pending.size()) pending[npending++] = c;
}

void webhost::pollevents(bool accept) {
    acceptkeys = accept;
    if (acceptkeys)
        for (std::size_t i = 0; i < npending; ++i)
            for (uint8_t j = 0; j < pending[i].count; ++j) kbd.type(pending[i].codes[j]);
    npending = 0;
}

// The time worked since the browser last gave control back, shared among the frames of this
// display frame.
void webhost::yield() {
    const double now = static_cast<double>(pacer::now());
    if (framesthistick > 0) {
        const float each = static_cast<float>((now - workstart) / 1000.0 / framesthistick);
        for (int i = 0; i < framesthistick; ++i) cost[costn++ % costcount] = each;
    }
    framesthistick = 0;
    pwjs_nextframe();
    workstart = static_cast<double>(pacer::now());
}

void webhost::silence(speaker& spk) {
    audio.play(spk, clock.ns() / 1000);
    spk.drain();
}

void webhost::idle() {
    present(*shown);
    pwjs_nextframe();
}

// The sound up to the new game time, then the wait for it. A paused game holds its deadlines
// back by as long as the pause lasted; a hidden page gets no display frames at all, and the
// deadlines move on after it as after any stall.
void webhost::waitfor(speaker& spk, const screen* scr) {
    const uint64_t t = clock.ns();
    audio.play(spk, t / 1000);
    spk.drain();
    while (!stopping) {
        if (pwjs_paused()) {
            const uint64_t from = pacer::now();
            if (scr) present(*scr);
            // The picture stays, at the page's scale if that changes.
            while (pwjs_paused() && !stopping) {
                present(*shown);
                yield();
            }
            pace.hold(pacer::now() - from);
            continue;
        }
        if (pace.remaining(t) <= slack_ns) break;
        if (scr) present(*scr);
        scr = nullptr;
        yield();
    }
    spk.settime(t / 1000);
}

void webhost::framedelay(const screen& scr, speaker& spk) {
    present(scr);
    clock.frame();
    ++framesthistick;
    waitfor(spk, nullptr);
}

void webhost::sweepdelay(const screen& scr, speaker& spk) {
    pollevents(acceptkeys);
    clock.sweepstep();
    waitfor(spk, &scr);
}

} // namespace pw
