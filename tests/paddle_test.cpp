// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "playfield/paddle.h"
#include "support/field.h"
#include "support/screenbox.h"

namespace pw {
namespace {

using test::field;

// The position stays within 0 to 495. A step from 5 lands exactly on 0 and one from 490 on 495,
// while a step outwards from either end changes nothing.
TEST(MovePaddle, StepsFiveAndStopsAtBothEnds) {
    struct mcase {
        int from;
        paddlestep dir;
        int to;
    };
    for (const mcase& c : {mcase{0, paddlestep::left, 0}, mcase{5, paddlestep::left, 0},
                           mcase{250, paddlestep::left, 245}, mcase{250, paddlestep::right, 255},
                           mcase{490, paddlestep::right, 495}, mcase{495, paddlestep::right, 495},
                           mcase{495, paddlestep::left, 490}}) {
        field f;
        f.g.x = int16_t(c.from);
        movepaddle(f.g, *f.pf, c.dir);
        EXPECT_EQ(f.g.x, c.to) << c.from << (c.dir == paddlestep::left ? " left" : " right");
    }
}

// The colours of the paddle row over the footprint and a few pixels either side.
void expectfootprint(const screen& s, int x, int outside) {
    // The start is clamped so that a paddle at 0 does not ask for columns left of the screen.
    for (int px = std::max(x - 3, 0); px <= x + 135; ++px) {
        int want = outside;
        // For x = 250 the body is white in columns 256 to 376, with six black columns on each
        // side: 250 to 255 and 377 to 382.
        if (px >= x && px <= x + 132) want = (px >= x + 6 && px <= x + 126) ? 15 : 0;
        EXPECT_EQ(s.getpixel(px, 350), want) << "x " << x << " column " << px;
    }
}

TEST(DrawPaddle, FootprintIsErasersAroundTheBody) {
    for (int x : {0, 5, 250, 495}) {
        field f;
        // On a black row the erasers could not be told from untouched pixels, so the row is first
        // filled with colour 7.
        f.scr().setcolor(7);
        f.scr().line(0, 350, 639, 350);
        f.g.x = int16_t(x);
        drawpaddle(f.g, *f.pf);
        erasepaddleright(f.g, *f.pf);
        expectfootprint(f.scr(), x, 7);
        EXPECT_EQ(f.scr().getpixel(x + 126, 349), 0); // one pixel high
    }
}

TEST(DrawPaddle, AfterAStepNoOldBodyPixelIsLeft) {
    for (paddlestep dir : {paddlestep::left, paddlestep::right}) {
        field f;
        f.g.x = 250;
        drawpaddle(f.g, *f.pf);
        erasepaddleright(f.g, *f.pf);
        movepaddle(f.g, *f.pf, dir);
        drawpaddle(f.g, *f.pf);
        erasepaddleright(f.g, *f.pf);
        // A step of five fits inside an eraser of six. Going left from 250, the old body's columns
        // 372 to 376 fall under the right eraser, now at 372 to 377; going right, 256 to 260 fall
        // under the left one at 255 to 260.
        expectfootprint(f.scr(), f.g.x, 0);
        // The body is 126 - 6 + 1 = 121 pixels, counted over the screen, so a stray white pixel
        // outside the checked columns fails too.
        EXPECT_EQ(test::countcolour(f.scr(), 15), 121);
    }
}

TEST(DrawPaddle, RightEraserComesLaterInTheFrame) {
    // After a step left the old body's last five pixels stay white until the right eraser runs.
    field f;
    f.g.x = 250;
    drawpaddle(f.g, *f.pf);
    movepaddle(f.g, *f.pf, paddlestep::left);
    drawpaddle(f.g, *f.pf);
    for (int px = 372; px <= 376; ++px) EXPECT_EQ(f.scr().getpixel(px, 350), 15) << px;
    erasepaddleright(f.g, *f.pf);
    for (int px = 372; px <= 376; ++px) EXPECT_EQ(f.scr().getpixel(px, 350), 0) << px;
}

} // namespace
} // namespace pw
