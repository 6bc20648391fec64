#include "app/trace.h"

#include <cerrno>
#include <cstring>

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

tracewriter::~tracewriter() {
    if (file) std::fclose(file);
}

bool tracewriter::open(const std::string& p, std::string& error) {
    path = p;
    file = std::fopen(p.c_str(), "w");
    if (!file) {
        error = "cannot write trace file '" + p + "': " + std::strerror(errno);
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return true;
}

void tracewriter::write(uint64_t frame, frameoutcome outcome, const gamestate& g) {
    std::fprintf(file,
                 "{\"frame\":%llu,\"outcome\":\"%s\",\"keypress\":%d,\"keybuf\":%d,\"x\":%d,"
                 "\"cx\":%d,\"cy\":%d,\"cxd\":%d,\"cyd\":%d,\"score\":%lu,\"dopple\":%d,"
                 "\"splitx\":%d,\"splity\":%d,\"splitxd\":%d,\"splityd\":%d,\"ms\":%d,\"mx\":%d,"
                 "\"my\":%d,\"nblocks\":%d}\n",
                 static_cast<unsigned long long>(frame), outcomename(outcome), g.keypress, g.keybuf,
                 g.x, g.cx, g.cy, g.cxd, g.cyd, static_cast<unsigned long>(g.score), g.dopple,
                 g.splitx, g.splity, g.splitxd, g.splityd, g.ms, g.mx, g.my, g.nblocks);
}

bool tracewriter::close(std::string& error) {
    if (!file) return true;
    const bool bad = std::ferror(file) != 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (bad || !closed) {
        error = "could not write trace file '" + path + "'";
        return false;
    }
    return true;
}

} // namespace pw
