// SPDX-License-Identifier: MIT
// pixelwall in a web page: its main, the game loop, and what the page asks of it.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/clockseed.h"
#include "app/demo.h"
#include "app/gameinplay.h"
#include "app/keyscript.h"
#include "app/options.h"
#include "app/traceline.h"
#include "hosts/web/keyevent.h"
#include "hosts/web/pagecalls.h"
#include "hosts/web/webhost.h"

namespace pw {

namespace {

// Whatever the page knows about the game in play, and what it asked for next.
struct pagestate {
    // The game's, kept after it ended for its last picture. The host types into the platform's
    // keyboard, and the game plays on both.
    std::unique_ptr<platform> pf;
    std::unique_ptr<webhost> host;
    std::unique_ptr<gameinplay> game;
    demo recording;                             // the game so far, as a demo
    uint64_t tracehash = 0xcbf29ce484222325ull; // FNV-1a over the trace lines of the frames done
    std::array<char, tracelinesize> lastline{}; // the trace line of the last frame done
    std::optional<gameplan> next;
    std::string text; // handed to the page
    int fps = options{}.fps;
    palettekind palette = options{}.palette; // the canvas's colours, never the game's
};
pagestate pagerun;

void hashline(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        pagerun.tracehash ^= static_cast<unsigned char>(s[i]);
        pagerun.tracehash *= 0x100000001b3ull;
    }
}

// One game: as the address asked, a demo dropped on the page, or a fresh one. Each frame tells
// the page its number, notes the keys that came for the page's demo, and folds its trace line
// into the hash.
void play(gameplan plan) {
    // The last game's canvas goes before the next is taken: the largest takes a third of the
    // page's memory.
    pagerun.game.reset();
    pagerun.host.reset();
    pagerun.pf = std::make_unique<platform>();
    pagerun.host = std::make_unique<webhost>(pagerun.fps, pagerun.pf->kbd);
    pagerun.host->recolour(pagerun.palette);
    pagerun.game = std::make_unique<gameinplay>(*pagerun.pf, *pagerun.host);
    gameinplay& game = *pagerun.game;
    pagerun.tracehash = 0xcbf29ce484222325ull;
    pagerun.lastline[0] = 0;
    pagerun.recording = demo{};
    pagerun.recording.seed = plan.seed;
    // Room for hours of keys, so that recording them allocates nothing while the game runs.
    pagerun.recording.keys.reserve(1 << 16);
    game.start(std::move(plan));
    do {
        pwjs_frame(static_cast<double>(game.frame() + 1));
        game.beginframe();
        for (const uint8_t key : game.entered())
            pagerun.recording.keys.push_back({game.frame(), key});
        const frameoutcome outcome = game.runframe();
        char* line = pagerun.lastline.data();
        hashline(line, formattraceline(line, game.frame(), outcome, game.state()));
    } while (!game.over());
    pagerun.pf->spk.nosound();
    pagerun.host->silence(pagerun.pf->spk);
    if (!pagerun.next) pwjs_ended();
    // The canvas keeps the last picture; the next game waits for the page to ask for it.
    while (!pagerun.next) pagerun.host->idle();
}

} // namespace

} // namespace pw

using pw::pagerun;

extern "C" {

// A key went down on the page. Returns 1 for the full-screen toggle, 2 when the game got codes.
EMSCRIPTEN_KEEPALIVE int pw_key(const char* key, const char* code, int mods) {
    const pw::keyevent e{
        key, code, (mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0, (mods & 8) != 0};
    if (pw::isfullscreentoggle(pw::webkeystroke(e))) return 1;
    const pw::pccodes c = pw::webkeycodes(e);
    if (c.count == 0) return 0;
    if (pagerun.host) pagerun.host->queue(c);
    return 2;
}

// Replays a demo from the file's bytes, all size of them (a NUL is one like any other, as in the
// program's reading): 0; 2 when it plays with a warning, in pw_text; 1 when it cannot be read,
// with the reason in pw_text. The game in play goes on unless a demo replaces it.
EMSCRIPTEN_KEEPALIVE int pw_replay(const char* bytes, std::size_t size) {
    const std::string_view text(bytes, size);
    // The keys take room as their list grows, at most one a line; memory that runs out would
    // end the page, so the room is asked for first and its lack is said instead.
    if (size <= pw::demomaxbytes) {
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // Held in a volatile, or the optimizer may drop the asking with the freeing.
        void* volatile room = std::malloc(3 * (lines + 1) * sizeof(pw::scriptedkey));
        if (!room) {
            pagerun.text = "no room to read it";
            return 1;
        }
        std::free(room);
    }
    pw::demo d;
    pw::demoerror error;
    if (!pw::parsedemo(text, d, error)) {
        pagerun.text = "line " + std::to_string(error.line) + ": " + error.what;
        return 1;
    }
    pagerun.text.clear();
    if (d.cut)
        pagerun.text = "warning: it has no end line (a recording cut short?): it plays to its last "
                       "key, frame " +
                       std::to_string(d.lastframe);
    pw::gameplan plan;
    plan.seed = d.seed;
    plan.keys = std::move(d.keys);
    plan.lastframe = d.lastframe;
    plan.replay = true;
    pagerun.next = std::move(plan);
    if (pagerun.host) pagerun.host->stop();
    return d.cut ? 2 : 0;
}

EMSCRIPTEN_KEEPALIVE void pw_newgame() {
    pw::gameplan plan;
    plan.seed = pw::clockseed();
    pagerun.next = std::move(plan);
    if (pagerun.host) pagerun.host->stop();
}

// The game so far as a demo file: every frame up to the one in play, which the picture shows.
EMSCRIPTEN_KEEPALIVE const char* pw_demo() {
    pw::demo d = pagerun.recording;
    d.lastframe = pagerun.game ? pagerun.game->frame() : 0;
    pagerun.text = pw::formatdemo(d);
    return pagerun.text.c_str();
}

// The colours the canvas shows from the next picture on, by a word of --palette's: 0, or 2 and
// the reason in pw_text() for a word it does not take.
EMSCRIPTEN_KEEPALIVE int pw_palette(const char* word) {
    const char* const argv[] = {"pixelwall", "--palette", word};
    const pw::parsed p = pw::parseoptions(3, argv);
    if (!p.error.empty()) {
        pagerun.text = p.error;
        return 2;
    }
    pagerun.palette = p.opt.palette;
    if (pagerun.host) pagerun.host->recolour(pagerun.palette);
    return 0;
}

// The largest whole scale the canvas takes.
EMSCRIPTEN_KEEPALIVE int pw_maxscale() {
    return pw::webhost::maxscale;
}

EMSCRIPTEN_KEEPALIVE const char* pw_text() {
    return pagerun.text.c_str();
}

// What the canvas shows, as colour indices, 640 x 480.
EMSCRIPTEN_KEEPALIVE const uint8_t* pw_shownindices() {
    static const pw::screen blank;
    const pw::screen* s = pagerun.host ? pagerun.host->presented() : nullptr;
    return (s ? s : &blank)->pixels().data();
}

EMSCRIPTEN_KEEPALIVE const char* pw_traceline() {
    return pagerun.lastline.data();
}

EMSCRIPTEN_KEEPALIVE const char* pw_tracehash() {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(pagerun.tracehash));
    pagerun.text = buf;
    return pagerun.text.c_str();
}

// The main thread's work per frame, in microseconds: the last pw_costcount() values.
EMSCRIPTEN_KEEPALIVE int pw_costcount() {
    if (!pagerun.host) return 0;
    return static_cast<int>(
        std::min<uint64_t>(pagerun.host->costsamples(), pw::webhost::costcount));
}
EMSCRIPTEN_KEEPALIVE const float* pw_costs() {
    return pagerun.host ? pagerun.host->costs().data() : nullptr;
}
}

int main(int argc, char** argv) {
    // Room for any message, so that saying there is no room needs none.
    pagerun.text.reserve(1024);
    const pw::parsed p = pw::parseoptions(argc, argv);
    pw::gameplan plan;
    plan.seed = pw::clockseed();
    // A bad address plays a fresh game and says what was wrong.
    if (!p.error.empty()) {
        std::fprintf(stderr, "pixelwall: %s\n", p.error.c_str());
    } else {
        pagerun.fps = p.opt.fps;
        pagerun.palette = p.opt.palette;
        plan.keys = p.opt.keys;
        plan.lastframe = p.opt.frames;
        if (p.opt.seed) plan.seed = *p.opt.seed;
    }
    for (;;) {
        pw::play(std::move(plan));
        plan = std::move(*pagerun.next);
        pagerun.next.reset();
    }
}
