// SPDX-License-Identifier: MIT
#include "app/trace.h"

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
    return "next";
}

bool tracewriter::open(const std::string& path, std::string& error) {
    if (out.open(path, true, error)) return true;
    error = "cannot write trace file '" + path + "': " + error;
    return false;
}

void tracewriter::write(uint64_t frame, frameoutcome outcome, const gamestate& g) {
    std::fprintf(out.stream(),
                 "{\"frame\":%llu,\"outcome\":\"%s\",\"keypress\":%d,\"keybuf\":%d,\"x\":%d,"
                 "\"cx\":%d,\"cy\":%d,\"cxd\":%d,\"cyd\":%d,\"score\":%lu,\"dopple\":%d,"
                 "\"splitx\":%d,\"splity\":%d,\"splitxd\":%d,\"splityd\":%d,\"ms\":%d,\"mx\":%d,"
                 "\"my\":%d,\"nblocks\":%d}\n",
                 static_cast<unsigned long long>(frame), outcomename(outcome), g.keypress, g.keybuf,
                 g.x, g.cx, g.cy, g.cxd, g.cyd, static_cast<unsigned long>(g.score), g.dopple,
                 g.splitx, g.splity, g.splitxd, g.splityd, g.ms, g.mx, g.my, g.nblocks);
}

} // namespace pw
