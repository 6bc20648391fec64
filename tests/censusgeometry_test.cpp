// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "playfield/probe.h"
#include "playfield/ring.h"
#include "support/field.h"

namespace pw {
namespace {

using test::field;

// A ball's colour 0 outline that crosses a census point must have one of its hit-ring points
// in the same cell, or the census would lose a brick that was never erased.
TEST(CensusGeometry, EveryOutlineOverACensusPointHasARingPointInThatCell) {
    const gamestate g;
    const ballrings& rings = gamerings;
    std::vector<std::string> bad;
    int crossings = 0;
    auto scr = std::make_unique<screen>();
    for (int cx = -2; cx <= 628; cx += 5)
        for (int cy = 8; cy <= 183; cy += 5) {
            scr->clearviewport();
            scr->setcolor(1);
            scr->circle(cx, cy, g.cr);
            for (int c = 0; c < 6; ++c)
                for (int r = 0; r < 6; ++r) {
                    const int px = 12 + 120 * c, py = 12 + 24 * r;
                    if (scr->getpixel(px, py) == 0) continue;
                    ++crossings;
                    bool found = false;
                    for (int k = 0; k < 12; ++k) {
                        const ringpoint h = rings.hit.point(k, int16_t(cx), int16_t(cy));
                        if (screen::onscreen(h.x, h.y) && h.x / 120 == c && h.y / 24 == r)
                            found = true;
                    }
                    if (!found) {
                        std::ostringstream o;
                        o << "centre " << cx << "," << cy << " census " << px << "," << py;
                        bad.push_back(o.str());
                    }
                }
        }
    for (size_t i = 0; i < bad.size() && i < 20; ++i) ADD_FAILURE() << bad[i];
    EXPECT_TRUE(bad.empty()) << bad.size() << " centres";
    EXPECT_GT(crossings, 0) << "no outline met a census point: the check saw nothing";
}

} // namespace
} // namespace pw
