#pragma once
#include <memory>

#include "game/game.h"
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw::test {

// A game record and the platform it runs on. The platform holds the framebuffer, so it lives
// on the heap.
struct field {
    gamestate g;
    std::unique_ptr<platform> pf = std::make_unique<platform>();
    screen& scr() { return pf->scr; }
};

// A game started and its first wall painted, as the program stands before its first frame.
inline void startgame(field& f, uint16_t seed = 1) {
    startup(f.g, *f.pf, seed);
    newwall(f.g, *f.pf);
}

inline int countcolour(const screen& s, int c) {
    int n = 0;
    for (auto p : s.pixels()) n += p == c;
    return n;
}

} // namespace pw::test
