// SPDX-License-Identifier: MIT
#include "app/gameinplay.h"

#include <utility>

#include "game/game.h"

namespace pw {

gameinplay::gameinplay(platform& p, gamehost& host) : pf(p), h(host) {
    pf.hst = &h;
}

void gameinplay::start(gameplan p) {
    plan = std::move(p);
    feed = keyfeed(plan.keys);
    pf.kbd = keyboard{};
    pf.spk.reset();
    watch.reset();
    h.newgame();
    startup(g, pf, plan.seed);
    ngot = 0;
    count = 0;
    framephase = phase::over;
    last = frameoutcome::next;
    wallnext = true;
}

void gameinplay::beginframe(std::span<const uint8_t> keys) {
    if (framephase != phase::over) finishframe();
    // The wall loop. The new wall waits for the next frame to begin, so that a run that stops
    // after a win sequence keeps the screen that the sequence left.
    if (wallnext) {
        newwall(g, pf);
        wallnext = false;
    }
    ++count;
    h.pollevents(!plan.replay);
    feed.typefor(count, [&](uint8_t key) { pf.kbd.type(key); });
    for (const uint8_t key : keys) pf.kbd.type(key);
    ngot = 0;
    watch.take(pf.kbd, [&](uint8_t key) { got[ngot++] = key; });
    framephase = phase::begun;
}

bool gameinplay::runtopause() {
    if (framephase != phase::begun) return framephase == phase::paused;
    if (pw::runtopause(g, pf)) {
        framephase = phase::paused;
        return true;
    }
    framephase = phase::over;
    last = frameoutcome::newwall;
    wallnext = true;
    return false;
}

frameoutcome gameinplay::finishframe() {
    if (framephase == phase::begun) runtopause();
    if (framephase == phase::paused) {
        last = runafterpause(g, pf);
        framephase = phase::over;
    }
    return last;
}

bool gameinplay::over() const {
    if (framephase != phase::over || count == 0) return false;
    return last == frameoutcome::quit || (plan.lastframe != 0 && count >= plan.lastframe) ||
           h.closed();
}

} // namespace pw
