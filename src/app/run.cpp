#include "app/run.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/screenshot.h"
#include "app/trace.h"
#include "game/game.h"

namespace pw {

namespace {

volatile std::sig_atomic_t stoprequested = 0;

extern "C" void onstopsignal(int) {
    stoprequested = 1;
}

// Between frames: the host's events and the script's keys go into the buffer before the frame
// reads its key; after a frame: its trace line, and the end of the run when the frame limit is
// reached, the window was closed or a stop signal came.
class runobserver final : public frameobserver {
  public:
    runobserver(const options& opt, gamehost& h, tracewriter& trace)
        : opt(opt), h(h), trace(trace), feed(opt.keys) {}

    void beforeframe(gamestate&, platform& pf, uint64_t frame) override {
        h.pollevents(pf.kbd, true);
        feed.typefor(frame, [&](uint8_t key) { pf.kbd.type(key); });
    }

    bool afterframe(const gamestate& g, platform&, uint64_t frame, frameoutcome outcome) override {
        if (trace.isopen()) trace.write(frame, outcome, g);
        return (opt.frames != 0 && frame >= opt.frames) || h.closed() || stoprequested != 0;
    }

  private:
    const options& opt;
    gamehost& h;
    tracewriter& trace;
    keyfeed feed;
};

void fail(const std::string& message) {
    std::fprintf(stderr, "pixelwall: %s\n", message.c_str());
}

} // namespace

uint16_t clockseed() {
    return static_cast<uint16_t>(std::time(nullptr) & 0xffff);
}

int rungame(const options& opt, gamehost& h) {
    std::string error;
    tracewriter trace;
    if (!opt.trace.empty() && !trace.open(opt.trace, error)) {
        fail(error);
        return 2;
    }
    // Find out now, not after a long game, that the screenshot cannot be written.
    if (!opt.screenshot.empty()) {
        std::FILE* probe = std::fopen(opt.screenshot.c_str(), "wb");
        if (!probe) {
            fail("cannot write screenshot '" + opt.screenshot + "'");
            return 2;
        }
        std::fclose(probe);
    }

    stoprequested = 0;
    std::signal(SIGINT, onstopsignal);
    std::signal(SIGTERM, onstopsignal);

    auto pf = std::make_unique<platform>();
    pf->hst = &h;
    gamestate g;
    startup(g, *pf, opt.seed ? *opt.seed : clockseed());
    runobserver obs(opt, h, trace);
    playgame(g, *pf, obs);
    pf->spk.nosound();

    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    int status = 0;
    if (!trace.close(error)) {
        fail(error);
        status = 1;
    }
    if (!opt.screenshot.empty()) {
        const screen* shown = h.presented();
        if (!writepng(opt.screenshot, shown ? *shown : pf->scr, error)) {
            fail(error);
            status = 1;
        }
    }
    return status;
}

} // namespace pw
