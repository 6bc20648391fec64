// SPDX-License-Identifier: MIT
#include "app/run.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/demo.h"
#include "app/demorecorder.h"
#include "app/outputfile.h"
#include "app/screenshot.h"
#include "app/trace.h"
#include "game/game.h"
#include "hosts/stopsignal.h"

namespace pw {

namespace {

extern "C" void onstopsignal(int) {
    stopsignal = 1;
}

// Between frames: the host's events and the script's (or the demo's) keys go into the buffer
// before the frame reads its key, and a recording notes the keys that came; after a frame: its
// trace line, and the end of the run when the frame limit is reached, the window was closed or
// a stop signal came. A replay takes no keys from the player, only the demo's.
class runobserver final : public frameobserver {
  public:
    runobserver(const std::vector<scriptedkey>& keys, bool replaying, uint64_t lastframe,
                gamehost& h, tracewriter& trace, demorecorder& rec)
        : replaying(replaying), lastframe(lastframe), h(h), trace(trace), rec(rec), feed(keys) {}

    void beforeframe(gamestate&, platform& pf, uint64_t frame) override {
        h.pollevents(!replaying);
        feed.typefor(frame, [&](uint8_t key) { pf.kbd.type(key); });
        if (rec.isopen()) rec.recordnew(pf.kbd, frame);
    }

    bool afterframe(const gamestate& g, platform&, uint64_t frame, frameoutcome outcome) override {
        if (trace.isopen()) trace.write(frame, outcome, g);
        return (lastframe != 0 && frame >= lastframe) || h.closed() || stopsignal != 0;
    }

  private:
    bool replaying;
    uint64_t lastframe; // 0: no limit
    gamehost& h;
    tracewriter& trace;
    demorecorder& rec;
    keyfeed feed;
};

// The frame after which the run ends, 0 for none: the one asked for, the demo's last, and the
// last that a demo can hold, whichever comes first.
uint64_t lastframeofrun(const options& opt, const demo* replay) {
    uint64_t last = opt.frames;
    const auto cut = [&](uint64_t f) { last = last == 0 || f < last ? f : last; };
    if (replay) cut(replay->lastframe);
    if (!opt.record.empty()) cut(demomaxframe);
    return last;
}

// Two of the run's files under one name would overwrite each other, or the demo being played.
std::string sharedname(const options& opt) {
    const std::pair<const char*, const std::string*> files[] = {{"--replay", &opt.replay},
                                                                {"--record", &opt.record},
                                                                {"--trace", &opt.trace},
                                                                {"--screenshot", &opt.screenshot}};
    for (size_t i = 0; i < std::size(files); ++i)
        for (size_t j = i + 1; j < std::size(files); ++j)
            if (!files[i].second->empty() && !files[j].second->empty() &&
                samefile(*files[i].second, *files[j].second))
                return std::string(files[i].first) + " and " + files[j].first +
                       " name the same file";
    return {};
}

void fail(const std::string& message) {
    std::fprintf(stderr, "pixelwall: %s\n", message.c_str());
}

} // namespace

uint16_t clockseed() {
    return static_cast<uint16_t>(std::time(nullptr) & 0xffff);
}

int rungame(const options& opt, const hostmaker& makehost) {
    std::string error;
    if (const std::string clash = sharedname(opt); !clash.empty()) {
        fail(clash);
        return 2;
    }
    demo replay;
    const bool replaying = !opt.replay.empty();
    if (replaying && !readdemo(opt.replay, replay, error)) {
        fail(error);
        return 2;
    }
    const uint16_t seed = replaying ? replay.seed : opt.seed ? *opt.seed : clockseed();
    demorecorder rec;
    if (!opt.record.empty() && !rec.open(opt.record, opt.force, seed, error)) {
        fail(error);
        return 2;
    }
    tracewriter trace;
    if (!opt.trace.empty() && !trace.open(opt.trace, error)) {
        fail(error);
        return 2;
    }
    // Found out now, not after a long game, if the screenshot cannot be written.
    outputfile shot;
    if (!opt.screenshot.empty() && !shot.open(opt.screenshot, true, error)) {
        fail("cannot write screenshot '" + opt.screenshot + "': " + error);
        return 2;
    }

    // Only now, with every file in order, does a window open.
    auto pf = std::make_unique<platform>();
    const std::shared_ptr<gamehost> host = makehost(pf->kbd);
    if (!host) return 1;
    gamehost& h = *host;

    stopsignal = 0;
    // A closed terminal ends the game like Ctrl+C, so that a recording is still put in place.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, onstopsignal);

    pf->hst = &h;
    gamestate g;
    startup(g, *pf, seed);
    runobserver obs(replaying ? replay.keys : opt.keys, replaying,
                    lastframeofrun(opt, replaying ? &replay : nullptr), h, trace, rec);
    const uint64_t frames = playgame(g, *pf, obs);
    pf->spk.nosound();

    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);

    int status = 0;
    if (!rec.finish(frames, error)) {
        fail(error);
        status = 1;
    }
    if (!trace.close(error)) {
        fail(error);
        status = 1;
    }
    if (shot.isopen()) {
        const screen* shown = h.presented();
        if (!writepng(shot.stream(), shown ? *shown : pf->scr)) {
            shot.discard();
            fail("could not write screenshot '" + opt.screenshot + "'");
            status = 1;
        } else if (!shot.commit(error)) {
            fail(error);
            status = 1;
        }
    }
    return status;
}

int rungame(const options& opt, gamehost& h) {
    return rungame(opt,
                   [&h](keyboard&) { return std::shared_ptr<gamehost>(&h, [](gamehost*) {}); });
}

} // namespace pw
