// SPDX-License-Identifier: MIT
#include "session.h"

#include <algorithm>
#include <cstring>

#include "app/demo.h"
#include "app/traceline.h"

namespace pw::py {

namespace {

// The census points of the wall's 36 cells, as the frame's census reads them: 12 pixels in
// from each cell's top-left corner.
constexpr int censusfirst = 12, censuscolumns = 120, censusrows = 24, cells = 6;

bool insidebox(int x, int y, int cx, int cy, int r) {
    return x >= cx - r && x <= cx + r && y >= cy - r && y <= cy + r;
}

} // namespace

uint8_t actionkey(action a) {
    static constexpr uint8_t keys[actioncount] = {0, 'j', 'l', 'k', 'd', 'a'};
    return keys[static_cast<int>(a)];
}

session::session(const settings& rules) : how(rules) {
    entered.reserve(4096);
}

session::~session() {
    std::string ignored; // nobody is left to hear of it
    finish(ignored);
}

void session::reset(uint16_t seed) {
    std::string ignored;
    finish(ignored);
    gameseed = replayed ? gameseed : seed;
    play.start(gameplan{gameseed, script, 0, replayed});
    frames = 0;
    held = over = quit = swapped = false;
    endedframe = 0;
    keptframe = 0;
    steps = 0;
    cleared = 0;
    last = action::noop;
    entered.clear();
    noopstart();
}

void session::reset(uint16_t seed, uint64_t key) {
    draws.seed(key);
    reset(seed);
}

// The no-op start: steps with no key, which the learner does not see and does not count.
void session::noopstart() {
    if (how.noopmax <= 0) return;
    const uint64_t n = draws.below(static_cast<uint64_t>(how.noopmax) + 1);
    for (uint64_t i = 0; i < n && !over; ++i) play1(action::noop);
}

void session::replay(uint16_t seed, std::vector<scriptedkey> keys) {
    gameseed = seed;
    script = std::move(keys);
    replayed = true;
}

// The frame's start: the action's key goes into the buffer (a replay's keys instead), and the
// keys that came since the last frame are noted with it, as a recording notes them.
void session::beginframe(uint8_t key) {
    if (swapped) restorelive();
    const uint8_t keys[1] = {key};
    play.beginframe(key != 0 && !replayed ? std::span<const uint8_t>(keys)
                                          : std::span<const uint8_t>());
    frames = play.frame();
    for (const uint8_t code : play.entered()) entered.push_back({frames, code});
}

void session::endframe(frameoutcome outcome) {
    endedframe = frames;
    endedoutcome = outcome;
    endedstate = play.state();
    if (tracefile.isopen()) {
        char line[tracelinesize];
        std::fwrite(line, 1, formattraceline(line, frames, outcome, endedstate),
                    tracefile.stream());
    }
}

stepresult session::step(action a) {
    if (how.sticky > 0 && draws.uniform() < how.sticky) a = last;
    last = a;
    ++steps;
    stepresult r = play1(a);
    if (!over && how.maxsteps != 0 && steps >= how.maxsteps) r.truncated = over = true;
    return r;
}

stepresult session::play1(action a) {
    stepresult r;
    const int skip = how.frameskip;
    const uint64_t limit = how.maxframes;
    const uint32_t before = score();
    for (int i = 0; i < skip; ++i) {
        if (held) {
            endframe(play.finishframe());
            held = false;
        }
        beginframe(i == 0 ? actionkey(a) : 0);
        const bool ending = i + 1 == skip || (limit != 0 && frames >= limit);
        if (play.runtopause()) {
            held = true;
            // A q read in this frame ends the game when the frame ends: the step stops here.
            quit = play.state().keypress == 'q';
            if (quit) break;
            // The next frame shows no pause of its own if it clears the wall: keep this one's
            // picture when that frame will end a step, this one or the next.
            const bool limitnext =
                (limit != 0 && frames + 1 >= limit) || (how.walls != 0 && cleared + 1 >= how.walls);
            const bool nextends =
                i + 1 < skip ? i + 2 == skip || limitnext : skip == 1 || limitnext;
            const bool truncated = limit != 0 && frames >= limit;
            if (!truncated && nextends && clearmaycome()) keeppause();
        } else {
            endframe(frameoutcome::newwall);
            ++cleared;
            if ((ending || walled()) && keptframe == frames - 1 && kept) showkept();
            if (walled()) break;
        }
        if (limit != 0 && frames >= limit) break;
    }
    r.reward = static_cast<int64_t>(score()) - static_cast<int64_t>(before);
    r.terminated = quit || walled();
    r.truncated = !r.terminated && limit != 0 && frames >= limit;
    over = r.terminated || r.truncated;
    return r;
}

size_t session::typekeys(const uint8_t* codes, size_t count) {
    size_t typed = 0;
    for (size_t i = 0; i < count; ++i)
        if (pf().kbd.type(codes[i])) ++typed;
    return typed;
}

bool session::finish(std::string& error) {
    if (swapped) restorelive();
    if (held) {
        endframe(play.finishframe());
        held = false;
    }
    if (tracefile.isopen() && !tracefile.commit(error)) return false;
    return true;
}

// Whether the next frame's census could find no brick. Between this pause and that census
// only the erase circles of the two balls touch the wall (their moves, at the end of this
// frame), so a census point that is not black now and lies outside both circles' boxes still
// holds a brick then.
bool session::clearmaycome() const {
    const gamestate& g = play.state();
    const screen& scr = pf().scr;
    for (int col = 0; col < cells; ++col)
        for (int row = 0; row < cells; ++row) {
            const int x = censusfirst + col * censuscolumns, y = censusfirst + row * censusrows;
            if (scr.getpixel(x, y) != 0 && !insidebox(x, y, g.cx, g.cy, g.cr) &&
                !insidebox(x, y, g.splitx, g.splity, g.splitr))
                return false;
        }
    return true;
}

void session::keeppause() {
    if (!kept) kept = std::make_unique<screen::pixels_t>();
    *kept = pf().scr.pixels();
    keptframe = frames;
}

// The wall was cleared in a frame with no pause: the player still sees the last pause's
// picture. The game's own screen waits in the kept buffer until the next frame.
void session::showkept() {
    std::swap_ranges(kept->begin(), kept->end(), pf().scr.pixels().begin());
    swapped = true;
}

void session::restorelive() {
    std::swap_ranges(kept->begin(), kept->end(), pf().scr.pixels().begin());
    swapped = false;
}

void session::makepicture(picture kind, uint8_t* out) const {
    pw::py::makepicture(kind, shown(), out);
}

std::string session::traceline() const {
    if (endedframe == 0) return {};
    char line[tracelinesize];
    return std::string(line, formattraceline(line, endedframe, endedoutcome, endedstate));
}

bool session::trace(const std::string& path, std::string& error) {
    if (tracefile.isopen() && !tracefile.commit(error)) return false;
    if (!tracefile.open(path, true, error)) {
        error = "cannot write trace file '" + path + "': " + error;
        return false;
    }
    return true;
}

std::string session::demotext() const {
    if (frames == 0) return {};
    demo d;
    d.seed = gameseed;
    d.keys = entered;
    d.lastframe = frames;
    return formatdemo(d);
}

} // namespace pw::py
