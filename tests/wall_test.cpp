// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "game/game.h"
#include "playfield/wall.h"

namespace pw {
namespace {

struct Wall : ::testing::Test {
    gamestate g;
    std::unique_ptr<platform> pf = std::make_unique<platform>();
    void SetUp() override {
        pf->rnd.srand(7);
        buildwall(g, *pf);
    }
    int at(int x, int y) const { return pf->scr.getpixel(x, y); }
    // Whether every pixel of the rectangle has the colour.
    bool all(int x1, int y1, int x2, int y2, int c) const {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (at(x, y) != c) return false;
        return true;
    }
};

TEST_F(Wall, BricksTakeTheGeneratorsColoursRowByRowInColoursOneToFifteen) {
    // Seed 7's first colours, worked out from the generator by hand.
    const int first[] = {10, 15, 13, 2, 6, 7, 3, 10, 11, 1, 11, 12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(at(120 * (i % 6) + 20, 24 * (i / 6) + 12), first[i]);
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < screenwidth; ++x) {
            ASSERT_GE(at(x, y), 1);
            ASSERT_LE(at(x, y), 15);
        }
    EXPECT_TRUE(all(0, 144, screenwidth - 1, screenheight - 1, 0)); // nothing below the wall
}

TEST_F(Wall, EachBrickShowsExactlyItsCellAndTheSixthColumnIsCutAtTheEdge) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const int colour = at(120 * c + 12, 24 * r + 12);
            const int right = std::min(120 * c + 119, 639);
            EXPECT_TRUE(all(120 * c, 24 * r, right, 24 * r + 23, colour)) << c << "," << r;
        }
}

TEST_F(Wall, CensusCountsThirtySixAndThenWhatIsLeft) {
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 36);
    erasecell(g, *pf, 300, 50); // cell (2, 2)
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 35);
    pf->scr.setcolor(0);
    for (int y = 0; y < 144; ++y) pf->scr.line(0, y, 639, y);
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 0);
}

TEST_F(Wall, CensusSeesOnlyItsPointInEachCell) {
    // A brick that lost every pixel but its census point still counts.
    pf->scr.setcolor(0);
    for (int y = 0; y < 24; ++y) pf->scr.line(0, y, 119, y);
    pf->scr.putpixel(12, 12, 4);
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 36);
    pf->scr.putpixel(12, 12, 0);
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 35);
}

TEST_F(Wall, EraseBlackensTheCellHoldingThePointAndTheNextFirstColumn) {
    struct cellcase {
        int px, py;
        int x1, y1, x2, y2; // blackened
    };
    const cellcase cases[] = {
        {300, 50, 240, 48, 360, 71},    // cell (2, 2) and x 360 of cell (3, 2)
        {-13, 100, 0, 96, 120, 119},    // left of the screen: column 0
        {635, 100, 600, 96, 639, 119},  // the sixth column, cut at the edge
        {300, -3, 240, 0, 360, 23},     // above the screen: row 0
        {246, 338, 240, 336, 360, 359}, // below the wall: row 14, the paddle's row
    };
    for (const auto& c : cases) {
        SetUp();
        pf->scr.setcolor(7);
        for (int y = 144; y < 480; ++y) pf->scr.line(0, y, 639, y); // the field lit, to see it go
        erasecell(g, *pf, static_cast<int16_t>(c.px), static_cast<int16_t>(c.py));
        EXPECT_TRUE(all(c.x1, c.y1, c.x2, c.y2, 0)) << c.px << "," << c.py;
        EXPECT_EQ(pf->scr.getcolor(), 0);
        // Just outside the erased block nothing changed.
        if (c.x2 < 639) {
            EXPECT_NE(at(c.x2 + 1, c.y1), 0) << c.px << "," << c.py;
        }
        if (c.x1 > 0) {
            EXPECT_NE(at(c.x1 - 1, c.y1), 0) << c.px << "," << c.py;
        }
        if (c.y2 < 479) {
            EXPECT_NE(at(c.x1, c.y2 + 1), 0) << c.px << "," << c.py;
        }
    }
}

TEST_F(Wall, ErasingABlackCellChangesOnlyTheNeighboursFirstColumn) {
    erasecell(g, *pf, 300, 50);
    const auto before = std::make_unique<screen::pixels_t>(pf->scr.pixels()); // too big for a stack
    pf->scr.setcolor(9);
    pf->scr.line(360, 48, 360, 71); // the neighbour's first column painted back
    erasecell(g, *pf, 300, 50);
    EXPECT_EQ(pf->scr.pixels(), *before);
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 35); // cell (3, 2) still counts
}

TEST_F(Wall, ANewWallPaintsOverEverythingInTheWallRowsOnly) {
    pf->scr.setcolor(0);
    for (int y = 0; y < 144; ++y) pf->scr.line(0, y, 639, y);
    pf->scr.setcolor(8);
    pf->scr.line(126, 100, 126, 200); // a laser standing across the wall's bottom edge
    buildwall(g, *pf);
    countblocks(g, *pf);
    EXPECT_EQ(g.nblocks, 36);
    EXPECT_TRUE(all(120, 96, 239, 119, at(132, 108))); // the shot's part in the wall is gone
    EXPECT_EQ(at(126, 144), 8);
    EXPECT_EQ(at(126, 200), 8);
}

} // namespace
} // namespace pw
