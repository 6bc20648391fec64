// SPDX-License-Identifier: MIT
#include "app/traceline.h"

#include <algorithm>
#include <cstdio>

namespace pw {

const char* outcomename(frameoutcome o) {
    switch (o) {
    case frameoutcome::next:
        return "next";
    case frameoutcome::newwall:
        return "newwall";
    case frameoutcome::quit:
        return "quit";
    }
    // Reached only by a value outside the three enumerators.
    return "next";
}

size_t formattraceline(char* buf, uint64_t frame, frameoutcome outcome, const gamestate& g) {
    // The casts fit frame and score to %llu and %lu whatever the platform's integer types; the
    // narrower fields promote to int for %d.
    const int n = std::snprintf(
        buf, tracelinesize,
        "{\"frame\":%llu,\"outcome\":\"%s\",\"keypress\":%d,\"keybuf\":%d,\"x\":%d,"
        "\"cx\":%d,\"cy\":%d,\"cxd\":%d,\"cyd\":%d,\"score\":%lu,\"dopple\":%d,"
        "\"splitx\":%d,\"splity\":%d,\"splitxd\":%d,\"splityd\":%d,\"ms\":%d,\"mx\":%d,"
        "\"my\":%d,\"nblocks\":%d}\n",
        static_cast<unsigned long long>(frame), outcomename(outcome), g.keypress, g.keybuf, g.x,
        g.cx, g.cy, g.cxd, g.cyd, static_cast<unsigned long>(g.score), g.dopple, g.splitx, g.splity,
        g.splitxd, g.splityd, g.ms, g.mx, g.my, g.nblocks);
    // snprintf returns the length the whole text needs, so a cut line is clamped to what buf
    // holds: 400 gives 319, and the newline is lost. An error gives 0.
    return n > 0 ? std::min(static_cast<size_t>(n), tracelinesize - 1) : 0;
}

} // namespace pw
