// SPDX-License-Identifier: MIT
#include "app/run.h"

#include <cstdio>
#include <memory>

#include "app/clockseed.h"
#include "app/demo.h"
#include "app/demorecorder.h"
#include "app/gameinplay.h"
#include "app/outputfile.h"
#include "app/pngwrite.h"
#include "app/stopsignals.h"
#include "app/trace.h"
#include "hosts/endrun.h"

namespace pw {

namespace {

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

// An open cut short by a stop (a pipe waiting for its reader) is no fault to report: the run
// just ends, with the stop's status.
void openfault(const std::string& message) {
    if (stopsignal == 0) fail(message);
}

// What a run opens before its game starts: the demo it plays and the files it writes.
struct runfiles {
    demo replay;
    bool replaying = false;
    uint16_t seed = 0;
    demorecorder rec;
    tracewriter trace;
    outputfile shot;
    palettekind shotcolours = palettekind::original;

    void discard() {
        rec.discard();
        trace.discard();
        shot.discard();
    }
};

// Reads the demo and opens every output, before any window: 0, or the exit status once the
// reason has been said.
int openrun(const options& opt, runfiles& f) {
    std::string error;
    if (const std::string clash = sharedname(opt); !clash.empty()) {
        fail(clash);
        return 2;
    }
    f.replaying = !opt.replay.empty();
    if (f.replaying) {
        if (!readdemo(opt.replay, f.replay, error)) {
            fail(error);
            return 2;
        }
        if (f.replay.cut)
            std::fprintf(stderr,
                         "pixelwall: warning: '%s' has no end line (a recording cut short?): it "
                         "plays to its last key, frame %llu\n",
                         opt.replay.c_str(), static_cast<unsigned long long>(f.replay.lastframe));
    }
    f.seed = f.replaying ? f.replay.seed : opt.seed ? *opt.seed : clockseed();
    f.shotcolours = opt.palette;
    if (!opt.record.empty() && !f.rec.open(opt.record, opt.force, f.seed, error)) {
        openfault(error);
        return 2;
    }
    if (!opt.trace.empty() && !f.trace.open(opt.trace, error)) {
        openfault(error);
        return 2;
    }
    // Found out now, not after a long game, if the screenshot cannot be written.
    if (!opt.screenshot.empty() && !f.shot.open(opt.screenshot, true, error)) {
        openfault("cannot write screenshot '" + opt.screenshot + "': " + error);
        return 2;
    }
    return 0;
}

// Puts the files in place after the given number of frames, the screenshot showing shown; the
// exit status.
int finishrun(runfiles& f, const screen& shown, uint64_t frames) {
    std::string error;
    bool failed = false;
    const auto check = [&](bool ok) {
        if (!ok) fail(error);
        failed |= !ok;
    };
    check(f.rec.finish(frames, error));
    check(f.trace.close(error));
    if (f.shot.isopen()) {
        if (writepng(f.shot.stream(), shown, f.shotcolours) || f.shot.failure() != 0) {
            check(f.shot.commit(error));
        } else {
            f.shot.discard();
            error = "could not encode the screenshot";
            check(false);
        }
    }
    if (failed) return 1;
    if (stopsignal != 0) return stoppedstatus(stopsignal);
    if (f.trace.readergone() || f.rec.readergone() || f.shot.readergone())
        return stoppedstatus(SIGPIPE);
    return 0;
}

// A run under way, for endrunnow: the X library's handler of a lost display must not return.
// reached is the last frame whose keys were recorded: where a run cut short mid-frame ends.
struct liverun {
    runfiles* files = nullptr;
    const gamehost* host = nullptr;
    const platform* pf = nullptr;
    uint64_t reached = 0;
};
liverun live;

void endlive() {
    runfiles& f = *live.files;
    if (!live.host || live.reached == 0) {
        f.discard();
        return;
    }
    const screen* shown = live.host->presented();
    finishrun(f, shown ? *shown : live.pf->scr, live.reached);
}

// While the files are open, and until they are put in place.
class liveguard {
  public:
    explicit liveguard(runfiles& f) {
        live = liverun{&f};
        endrunnow = endlive;
    }
    ~liveguard() {
        endrunnow = nullptr;
        live = {};
    }
    liveguard(const liveguard&) = delete;
    liveguard& operator=(const liveguard&) = delete;
};

// Plays the game on h with the opened files, then puts them in place. The platform is made
// before the host, which is given its keyboard. Between frames the host's events and the
// script's (or the demo's) keys go into the buffer and a recording notes the keys that came;
// after a frame, its trace line, and the end of the run when the game is over, a stop signal
// came or an output's reader went away.
int playandfinish(const options& opt, runfiles& f, gamehost& h, platform& pf) {
    gameinplay game(pf, h);
    gameplan plan;
    plan.seed = f.seed;
    plan.lastframe = lastframeofrun(opt, f.replaying ? &f.replay : nullptr);
    plan.replay = f.replaying;
    plan.keys = f.replaying ? std::move(f.replay.keys) : opt.keys;
    game.start(std::move(plan));
    live.host = &h;
    live.pf = &pf;
    for (;;) {
        game.beginframe();
        if (f.rec.isopen()) f.rec.record(game.frame(), game.entered());
        live.reached = game.frame();
        const frameoutcome outcome = game.runframe();
        if (f.trace.isopen()) f.trace.write(game.frame(), outcome, game.state());
        if (game.over() || stopsignal != 0 || f.trace.cut() || f.rec.cut()) break;
    }
    pf.spk.nosound();
    const screen* shown = h.presented();
    const int status = finishrun(f, shown ? *shown : pf.scr, game.frame());
    live.host = nullptr;
    return status;
}

// A stop that came while the files were being opened (a pipe waiting for its reader) is a stop,
// not a bad file.
int openfailed(int status) {
    return stopsignal != 0 ? stoppedstatus(stopsignal) : status;
}

} // namespace

// The handlers come first: a signal that arrives once any file has been made finds them there.
int rungame(const options& opt, const hostmaker& makehost) {
    const stopsignals handlers;
    runfiles files;
    const liveguard guard(files);
    if (const int status = openrun(opt, files)) return openfailed(status);
    // Only now, with every file in order, does a window open. A stop while it opens waits until
    // it is open (an interrupted call could make the window fail), and then ends the run after
    // its first frame.
    auto pf = std::make_unique<platform>();
    std::unique_ptr<gamehost> host;
    {
        const heldsignals held;
        host = makehost(pf->kbd);
    }
    if (!host) return 1;
    return playandfinish(opt, files, *host, *pf);
}

int rungame(const options& opt, gamehost& h) {
    const stopsignals handlers;
    runfiles files;
    const liveguard guard(files);
    if (const int status = openrun(opt, files)) return openfailed(status);
    const auto pf = std::make_unique<platform>();
    return playandfinish(opt, files, h, *pf);
}

} // namespace pw
