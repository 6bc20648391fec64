// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "platform/palette.h"
#include "support/field.h"

namespace pw {
namespace {

// A platform that was played on starts again as a new one: every pixel black, colour 15 and
// the 8 x 8 font at size 1, so the panel's first texts come out as on a fresh screen.
TEST(StartGraphics, PutsAUsedScreenBackAsNew) {
    test::field used;
    test::startgame(used, 3);
    used.scr().setcolor(colour::lightred);
    used.scr().settextstyle(2, 0, 12);
    startgraphics(used.g, *used.pf);

    auto fresh = std::make_unique<screen>();
    EXPECT_TRUE(used.scr().pixels() == fresh->pixels());
    EXPECT_EQ(used.scr().getcolor(), fresh->getcolor());
    EXPECT_EQ(used.scr().textfont(), fresh->textfont());
    EXPECT_EQ(used.scr().textsize(), fresh->textsize());
    used.scr().outtextxy(10, 10, "Ag");
    fresh->outtextxy(10, 10, "Ag");
    EXPECT_TRUE(used.scr().pixels() == fresh->pixels());
    // What a VGA display reports; written back for nobody to read.
    EXPECT_EQ(used.g.GraphDriver, 9);
    EXPECT_EQ(used.g.GraphMode, 2);
}

} // namespace
} // namespace pw
