// SPDX-License-Identifier: MIT
#include "hosts/web/webhost.h"

#include <algorithm>

#include "hosts/web/pagecalls.h"

namespace pw {

namespace {

// A frame whose deadline is this close is due now: display frames come at their own rate, and
// waiting for the next one would make a frame late by almost a whole display period.
constexpr uint64_t slack_ns = 4'000'000;

} // namespace

webhost::webhost(int fps, keyboard& k) : clock(fps), kbd(k) {
    workstart = static_cast<double>(pacer::now());
}

pixeltarget webhost::canvas::open() {
    return pixeltarget{reinterpret_cast<uint8_t*>(rgba.get()), screenwidth * scale * 4,
                       screenwidth * scale, screenheight * scale};
}

void webhost::canvas::show(std::span<const rect> drawn) {
    std::size_t n = 0;
    for (const rect& r : drawn) {
        uploads[n++] = r.x;
        uploads[n++] = r.y;
        uploads[n++] = r.w;
        uploads[n++] = r.h;
    }
    if (n > 0) pwjs_upload(uploads.data(), static_cast<int>(n / 4));
}

// At a new scale (the page was resized) the whole screen again, into a canvas of the new size.
void webhost::present(const screen& scr) {
    const int scale = std::clamp(pwjs_scale(), 1, maxscale);
    if (scale != page.scale) {
        page.scale = scale;
        // The canvas takes bytes R, G, B, A in memory order.
        const pixelformat rgba{0, 8, 16, 0, 0, 0, 0xff000000u, 4};
        picture.place(placement{scale, 0, 0, screenwidth * scale, screenheight * scale}, rgba);
        pwjs_setscreen(page.pixels(), scale);
    }
    picture.present(scr, page);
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
    present(picture.shown());
    pwjs_nextframe();
}

// The sound up to the new game time, then the wait until the page's clock reaches it, a
// display frame at a time. A paused game holds its deadlines
// back by as long as the pause lasted; a hidden page gets no display frames at all, and the
// deadlines move on after it as after any stall.
void webhost::waitforgametime(speaker& spk, const screen* scr) {
    const uint64_t t = clock.ns();
    audio.play(spk, t / 1000);
    spk.drain();
    while (!stopping) {
        if (pwjs_paused()) {
            const uint64_t from = pacer::now();
            if (scr) present(*scr);
            // The picture stays, at the page's scale if that changes.
            while (pwjs_paused() && !stopping) {
                present(picture.shown());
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
    waitforgametime(spk, nullptr);
}

void webhost::sweepdelay(const screen& scr, speaker& spk) {
    pollevents(acceptkeys);
    clock.sweepstep();
    waitforgametime(spk, &scr);
}

} // namespace pw
