// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "playfield/probe.h"
#include "playfield/ring.h"
#include "playfield/ringangles.h"
#include "support/field.h"

namespace pw {
namespace {

using test::field;

// The offsets of the ring points from the centre, wherever the resulting coordinate is 0 or
// more; left of or above the screen truncation toward zero gives one more.
struct offset {
    int dx, dy;
};
constexpr offset hitoffsets[12] = {{12, 0},  {10, 5},   {6, 10},   {0, 11},   {-6, 10}, {-11, 6},
                                   {-12, 0}, {-11, -6}, {-7, -11}, {-1, -12}, {5, -11}, {10, -7}};
constexpr offset flashoffsets[12] = {{24, 0},    {20, 11},  {12, 20},  {0, 23},
                                     {-12, 20},  {-21, 12}, {-24, 0},  {-21, -12},
                                     {-13, -21}, {-1, -24}, {11, -21}, {20, -13}};

int tabled(int centre, int d) {
    return centre + d < 0 ? centre + d + 1 : centre + d;
}

// Every centre a ball can take, both rings: the points must be those of the table, with the
// truncation toward zero off the screen's left and top edges. The rings are the game's own, on
// every target.
TEST(ProbePoint, MatchesTheTableForEveryReachableCentre) {
    int mismatches = 0;
    for (int cx = -2; cx <= 628; cx += 5)
        for (int cy = 8; cy <= 338; cy += 5)
            for (int k = 0; k < 12; ++k) {
                const ringpoint h = gamerings.hit.point(k, int16_t(cx), int16_t(cy));
                const ringpoint f = gamerings.flash.point(k, int16_t(cx), int16_t(cy));
                const auto i = static_cast<std::size_t>(k);
                const bool ok =
                    h.x == tabled(cx, hitoffsets[i].dx) && h.y == tabled(cy, hitoffsets[i].dy) &&
                    f.x == tabled(cx, flashoffsets[i].dx) && f.y == tabled(cy, flashoffsets[i].dy);
                if (!ok && ++mismatches < 10)
                    ADD_FAILURE() << "centre " << cx << "," << cy << " k " << k << ": hit " << h.x
                                  << "," << h.y << " flash " << f.x << "," << f.y;
            }
    EXPECT_EQ(mismatches, 0);
}

// Computed with a double sine the bottom point would fall on the ball's own outline.
TEST(ProbePoint, BottomPointNeedsTheExtendedProduct) {
    EXPECT_EQ(gamerings.hit.point(3, 203, 103).y, 114);
    EXPECT_EQ(static_cast<int>(103 + std::sin(probeangles[3].angle) * 12.0), 115);
}

std::vector<std::pair<int, int>> pointsof(const ring& rg, int cx, int cy) {
    std::vector<std::pair<int, int>> v;
    for (int k = 0; k < 12; ++k) {
        const ringpoint p = rg.point(k, int16_t(cx), int16_t(cy));
        v.emplace_back(p.x, p.y);
    }
    return v;
}

std::vector<std::pair<int, int>> hitring(int cx, int cy) {
    return pointsof(gamerings.hit, cx, cy);
}

std::vector<std::pair<int, int>> flashring(int cx, int cy) {
    return pointsof(gamerings.flash, cx, cy);
}

TEST(ProbePoint, RingsInTheirOrder) {
    using pts = std::vector<std::pair<int, int>>;
    EXPECT_EQ(hitring(203, 103), (pts{{215, 103},
                                      {213, 108},
                                      {209, 113},
                                      {203, 114},
                                      {197, 113},
                                      {192, 109},
                                      {191, 103},
                                      {192, 97},
                                      {196, 92},
                                      {202, 91},
                                      {208, 92},
                                      {213, 96}}));
    EXPECT_EQ(flashring(203, 103), (pts{{227, 103},
                                        {223, 114},
                                        {215, 123},
                                        {203, 126},
                                        {191, 123},
                                        {182, 115},
                                        {179, 103},
                                        {182, 91},
                                        {190, 82},
                                        {202, 79},
                                        {214, 82},
                                        {223, 90}}));
    EXPECT_EQ(hitring(-2, 8), (pts{{10, 8},
                                   {8, 13},
                                   {4, 18},
                                   {-1, 19},
                                   {-7, 18},
                                   {-12, 14},
                                   {-13, 8},
                                   {-12, 2},
                                   {-8, -2},
                                   {-2, -3},
                                   {3, -2},
                                   {8, 1}}));
}

void fillcell(screen& s, int col, int row, int colour) {
    for (int y = row * 24; y < row * 24 + 24; ++y)
        for (int x = col * 120; x < col * 120 + 120; ++x) s.putpixel(x, y, colour);
}

// Ball centres and what their hit rings find among the bricks placed around them.
TEST(ProbeBall, ScoresEachCellItsRingFindsOnce) {
    struct scase {
        const char* what;
        int cx, cy;
        std::vector<std::pair<int, int>> bricks; // cells (column, row)
        unsigned score;
        std::vector<std::pair<int, int>> erased;
    };
    const std::vector<scase> cases = {
        {"one brick under the whole ring", 60, 60, {{0, 2}}, 10, {{0, 2}}},
        {"two bricks side by side", 118, 60, {{0, 2}, {1, 2}}, 20, {{0, 2}, {1, 2}}},
        {"four bricks at a corner",
         118,
         70,
         {{0, 2}, {1, 2}, {0, 3}, {1, 3}},
         40,
         {{0, 2}, {1, 2}, {0, 3}, {1, 3}}},
        {"a brick beside the ring is not touched", 60, 60, {{2, 2}}, 0, {}},
        {"the zone's lowest centre scores", 60, 183, {{0, 7}, {0, 8}}, 20, {{0, 7}, {0, 8}}},
        {"one step lower nothing counts", 60, 188, {{0, 7}, {0, 8}}, 0, {}},
    };
    for (const auto& c : cases) {
        field f;
        for (auto [col, row] : c.bricks) fillcell(f.scr(), col, row, 3);
        probeball(f.g, *f.pf, int16_t(c.cx), int16_t(c.cy), 12, flashring::off);
        EXPECT_EQ(f.g.score, c.score) << c.what;
        for (auto [col, row] : c.bricks) {
            const bool erased =
                std::find(c.erased.begin(), c.erased.end(), std::pair{col, row}) != c.erased.end();
            EXPECT_EQ(f.scr().getpixel(col * 120 + 60, row * 24 + 12), erased ? 0 : 3)
                << c.what << ": cell " << col << "," << row;
        }
    }
}

TEST(ProbeBall, HitSoundsTheToneForThePaintingOfTheCell) {
    field f;
    fillcell(f.scr(), 1, 1, 6);
    fillcell(f.scr(), 2, 1, 6);
    probeball(f.g, *f.pf, 238, 36, 12, flashring::on);
    EXPECT_EQ(f.g.score, 20u);
    ASSERT_EQ(f.pf->spk.pending(), 4u);
    for (size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(f.pf->spk.at(i).divisor, 1193181u / 1200u);
        EXPECT_EQ(f.pf->spk.at(i + 1).divisor, 0u);
    }
    EXPECT_FALSE(f.pf->spk.ison());
}

TEST(ProbeBall, CellIsErasedWhereverOnTheGridThePointLies) {
    // The erase paints the grid cell and one column of its right neighbour.
    field f;
    f.scr().pixels().fill(2);
    probeball(f.g, *f.pf, 303, 163, 12, flashring::off); // ring spans rows 6 and 7 of column 2
    EXPECT_EQ(f.g.score, 20u);
    EXPECT_EQ(f.scr().getpixel(240, 144), 0);
    EXPECT_EQ(f.scr().getpixel(360, 191), 0);
    EXPECT_EQ(f.scr().getpixel(361, 191), 2);
    EXPECT_EQ(f.scr().getpixel(239, 150), 2);
    EXPECT_EQ(f.scr().getpixel(300, 192), 2);
}

TEST(ProbeBall, FlashRingLeavesEveryPixelAsItWas) {
    field f;
    auto& px = f.scr().pixels();
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
    const auto before = std::make_unique<screen::pixels_t>(px); // too big for a wasm stack
    // Out of the zone, so that the hit ring changes nothing; corners put flash points off the
    // screen.
    for (auto [cx, cy] : {std::pair{203, 303}, {-2, 338}, {628, 338}, {3, 223}}) {
        probeball(f.g, *f.pf, int16_t(cx), int16_t(cy), 12, flashring::on);
        EXPECT_TRUE(px == *before) << cx << "," << cy;
    }
    EXPECT_EQ(f.g.score, 0u);
}

TEST(ProbeBall, LaserImageOnAngleSixOrEightScoresInTheZone) {
    struct lcase {
        int cx, cy, column;
        unsigned score;
    };
    // Column 1 more than a multiple of 5, a centre 3 more: dx -12 and -7 can land on it.
    for (const lcase& c : {lcase{138, 183, 126, 10}, lcase{133, 183, 126, 10},
                           lcase{138, 188, 126, 0}, lcase{143, 183, 126, 0}}) {
        field f;
        f.scr().setcolor(8);
        f.scr().line(c.column, c.cy - 20, c.column, c.cy + 20);
        probeball(f.g, *f.pf, int16_t(c.cx), int16_t(c.cy), 12, flashring::off);
        EXPECT_EQ(f.g.score, c.score) << c.cx << "," << c.cy;
    }
}

// The game's balls have one radius; a ball of another gets rings of its own radius all the same.
TEST(ProbeBall, AnotherRadiusProbesARingOfThatRadius) {
    for (const int r : {12, 30}) {
        field f;
        // A lone solid pixel 30 right of the centre: only the ring of radius 30 reaches it.
        f.scr().putpixel(130, 60, 3);
        probeball(f.g, *f.pf, 100, 60, int16_t(r), flashring::off);
        EXPECT_EQ(f.g.score, r == 30 ? 10u : 0u) << r;
    }
}

TEST(ProbeBall, PointsOffTheScreenNeverHit) {
    // At the top-left corner seven of the twelve points lie off the screen; the five on it
    // are kept black, and the screen elsewhere is solid.
    field f;
    f.scr().pixels().fill(4);
    for (auto [x, y] : hitring(-2, 8)) f.scr().putpixel(x, y, 0);
    probeball(f.g, *f.pf, -2, 8, 12, flashring::on);
    EXPECT_EQ(f.g.score, 0u);
}

} // namespace
} // namespace pw
