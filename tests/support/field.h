// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <utility>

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

} // namespace pw::test

namespace pw::test {

// Looks at the screen during each frame's pause, the only time both balls are drawn: whether
// each ball shows, and where the second ball was.
class pausewatch final : public host {
  public:
    explicit pausewatch(const gamestate& g) : g(g) {}
    void framedelay(const screen& s, speaker&) override {
        // A ball shows when the four ends of its outline have its colour.
        splitshown = shownat(s, g.splitx, g.splity, g.splitr, 11);
        splitat = {g.splitx, g.splity};
        ballshown = shownat(s, g.cx, g.cy, g.cr, 5);
    }
    void sweepdelay(const screen&, speaker&) override {}

    bool splitshown = false;
    bool ballshown = false;
    std::pair<int, int> splitat{};

  private:
    static bool shownat(const screen& s, int x, int y, int r, int c) {
        const std::pair<int, int> ends[] = {{x + r, y}, {x - r, y}, {x, y + r}, {x, y - r}};
        for (auto [px, py] : ends)
            if (screen::onscreen(px, py) && s.getpixel(px, py) != c) return false;
        return true;
    }
    const gamestate& g;
};

} // namespace pw::test
