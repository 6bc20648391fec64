// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/panel.h"
#include "display/score.h"
#include "support/field.h"

// A second, plain rendering of the game's rules, written from the rules alone: every frame step,
// the trigonometry done as it is described (no tables), the score erased whole, the laser's
// window read pixel by pixel. It runs beside the game on the same keys; any difference in a
// pixel, a field or a speaker change in any frame is reported.
namespace pw {
namespace {

// The starting values put the ball at 628,338, which is 640 - 12 and 350 - 12, so it rests in the
// lower right corner. splitr stays 0 until resetsplit runs, so the first newwall must come before
// any frame.
struct refstate {
    uint8_t keypress = 0, keybuf = 0;
    int16_t x = 0;
    const int16_t y = 350, s = 5, barsize = 120;
    int16_t cx = 628, cy = 338;
    const int16_t cr = 12;
    int16_t cxd = 0, cyd = 0;
    uint32_t score = 0;
    const uint32_t points = 10;
    // The text fills the 48 bytes exactly, its ending zero included. The first showscore draws it
    // in black before ultoa10 overwrites it, so its wording affects which pixels go black.
    char mystring[48] = "pixelwall score text, drawn once only in black.";
    int16_t dopple = 0, splitx = 0, splity = 0, splitr = 0, splitxd = 0, splityd = 0;
    int16_t ms = 0, mx = 0, my = 0, nblocks = 0;
    const double fullcirclerad = 6.2831853;
};

struct refgame {
    refstate g;
    std::unique_ptr<platform> pf = std::make_unique<platform>();
    screen& S() { return pf->scr; }

    // Finds the block by whole-number division: a hit at 250,60 gives column 2 and row 2, so the
    // lines run from x 240 to 360 on rows 48 to 71. The right end falls on the next block's first
    // column.
    void erasecell(int16_t px, int16_t py) {
        S().setcolor(0);
        const auto ix = static_cast<int16_t>(px / g.barsize), iy = static_cast<int16_t>(py / 24);
        for (int16_t t = 0; t <= 23; ++t)
            S().line(ix * g.barsize, iy * 24 + t, ix * g.barsize + g.barsize, iy * 24 + t);
    }
    void hit(int16_t px, int16_t py) {
        pf->spk.sound(1200);
        g.score += g.points;
        erasecell(px, py);
        pf->spk.nosound();
    }
    // Paints six rows of six blocks. The test on iy comes after a row is painted, so the row at
    // 120 is still drawn, and the last column runs from 600 to 720, past the 640 edge.
    void buildwall() {
        int16_t ix = 0, iy = 0;
        for (;;) {
            while (ix * g.barsize < 640) {
                ++ix;
                // One random number is taken per block, left to right and top to bottom; another
                // order would give other colours for the same seed. The range 1 to 15 leaves out
                // 0, which countblocks and the probes read as empty.
                const int16_t ic = int16_t(pf->rnd.rand() % 15 + 1);
                S().setcolor(ic);
                for (int16_t t = 0; t <= 23; ++t)
                    S().line((ix - 1) * g.barsize, iy + t, ix * g.barsize, iy + t);
            }
            if (iy >= 110) break;
            iy = int16_t(iy + 24);
            ix = 0;
        }
    }
    // Samples one pixel per block, 12 right and 12 down from its corner, from 12,12 to 612,132. A
    // full wall counts 36.
    void countblocks() {
        g.nblocks = 0;
        for (int16_t t = 0; t <= 600; t = int16_t(t + 120))
            for (int16_t t2 = 0; t2 <= 5; ++t2)
                if (S().getpixel(t + 12, t2 * 24 + 12) != 0) ++g.nblocks;
    }
    void resetsplit() {
        g.splitr = g.cr;
        g.splitx = int16_t(640 - g.splitr);
        g.splity = int16_t(g.y - g.splitr);
        g.splitxd = 1;
        g.splityd = 1;
        g.dopple = 0;
    }
    // The second ball is reset only at score 0, so after a win with points left it carries on from
    // where it was.
    void newwall() {
        if (g.score == 0) resetsplit();
        buildwall();
    }
    // Must run before newwall: the seed decides the wall's colours, and the score of 0 makes
    // newwall set up the second ball.
    void start(uint16_t seed) {
        pf->rnd.srand(seed);
        S().clearviewport();
        // the panel is the port's own wording; draw it through the port
        gamestate dummy;
        drawcredits(dummy, *pf);
        g.ms = 0;
        g.score = 0;
        g.dopple = 0;
    }
    // Erases by drawing the old string again in black, so mystring must still hold exactly what
    // was last drawn when this is called.
    void showscore() {
        S().setcolor(0);
        S().settextstyle(2, 0, 12);
        S().outtextxy(350, 350, g.mystring);
        ultoa10(g.score, g.mystring);
        S().setcolor(9);
        S().settextstyle(2, 0, 12);
        S().outtextxy(350, 350, g.mystring);
    }
    void youwin() {
        S().setcolor(14);
        S().settextstyle(2, 0, 12);
        S().outtextxy(225, 200, "You win!");
        for (int16_t i = 0; i < 1200; ++i) {
            pf->spk.sound(i);
            double p2 = 0.0;
            while (p2 < 1200.0) p2 += 100.0;
            pf->hst->sweepdelay(S(), pf->spk);
        }
        pf->spk.nosound();
        S().setcolor(0);
        S().settextstyle(2, 0, 12);
        S().outtextxy(225, 200, "You win!");
    }
    // Reads twelve points around the centre. A hit blackens its block at once, so later angles
    // that land in the same block find 0 and do not score it again.
    void probeball(int16_t X, int16_t Y, int16_t r, bool flash) {
        double itempr = 0;
        while (itempr < g.fullcirclerad) {
            const long double a = itempr;
            // The point at twice the radius is set to white and then put back, so no pause shows
            // it.
            if (flash) {
                const int16_t fx = int16_t((long double)X + cosl(a) * (2 * r));
                const int16_t fy = int16_t((long double)Y + sinl(a) * (2 * r));
                const int cfab = S().getpixel(fx, fy);
                S().putpixel(fx, fy, 15);
                S().putpixel(fx, fy, cfab);
            }
            // The cast cuts toward zero. At the fourth angle the sine is a hair under 1, so centre
            // 203,103 with radius 12 gives row 114, not 115.
            const int16_t hx = int16_t((long double)X + cosl(a) * r);
            const int16_t hy = int16_t((long double)Y + sinl(a) * r);
            // Only a ball whose lower edge is above row 200 can hit; the wall ends at row 143, and
            // the paddle and score further down must not count as blocks.
            if (S().getpixel(hx, hy) != 0 && Y + g.cr < 200) hit(hx, hy);
            itempr = double((long double)itempr + (long double)g.fullcirclerad / 12.0L);
        }
    }
    // The tests run in sequence, not as alternatives, so a turn and the first step back happen in
    // one call: x 623 steps to 628, turns and ends at 623 again. On the left it goes 3, then -2,
    // and turns there. A direction of 1 means right or down.
    void motion(int16_t& bx, int16_t& by, int16_t r, int16_t& bxd, int16_t& byd, bool paddle) {
        if (bx < 640 - r && bxd == 1) bx = int16_t(bx + g.s);
        if (bx >= 640 - r) bxd = 0;
        if (bx > 0 && bxd == 0) bx = int16_t(bx - g.s);
        if (bx <= 0) bxd = 1;
        if (by < g.y - r && byd == 1) by = int16_t(by + g.s);
        // With the paddle at x = 0 the ball bounces for bx from -6 to 138. On a miss byd stays 1
        // and by stays at the floor, so the ball slides sideways until the paddle is under it. The
        // second ball passes false and bounces anywhere.
        if (by >= g.y - r && byd == 1 &&
            (!paddle || (bx + g.cr >= g.x + g.s + 1 && bx - g.cr <= g.x + g.s + g.barsize + 1)))
            byd = 0;
        if (byd == 0 && by > r) by = int16_t(by - g.s);
        if (byd == 0 && by <= r) byd = 1;
    }
    // The beam stands in column x + 126, the paddle's right end. mx is fixed here, so later paddle
    // moves do not shift the shot.
    void firelaser() {
        g.mx = int16_t(g.x + g.s + 1);
        g.my = g.y;
        g.ms = 1;
        S().setcolor(8);
        S().line(g.mx + g.barsize, g.my, g.mx + g.barsize, g.my - 12);
    }
    void movelaser() {
        if (!(g.my - 12 > 0)) return;
        const int X = g.mx + g.barsize;
        // rows of the image the step before left: at the launch my-12..my, after a step
        // my-12..my-1
        const int own0 = g.my - 12, own1 = g.my == 350 ? g.my : g.my - 1;
        // my falls by 5 from 350 to 10, where my - 12 is first 0 or less and the shot ends. A hit
        // does not stop it, so one shot can clear several blocks.
        g.my = int16_t(g.my - g.s);
        int16_t tmy = 0;
        while (tmy <= g.s + 12) {
            const int16_t row = int16_t(g.my + tmy - 12);
            const int c = S().getpixel(X, row);
            // Blocks may also have colour 8, so the colour alone cannot tell the beam from the
            // wall; the rows decide.
            const bool own = c == 8 && row >= own0 && row <= own1;
            if (c != 0 && !own) hit(int16_t(X), row);
            // With s = 5 the offsets are 0, 1, 2, 3, 4, 5, 7, 9, 11, 14 and 17. The five rows
            // newly reached are thus read one by one, and the rows the beam already covered more
            // sparsely.
            tmy = int16_t(tmy + (tmy + g.s) / 5);
        }
        S().setcolor(8);
        S().line(X, g.my, X, g.my - 12);
        S().setcolor(0);
        // This also blackens row my, just drawn, which is why the image left behind ends at my -
        // 1. It has to follow the drawing.
        S().line(X, g.my + g.s, X, g.my);
        if (g.my - 12 <= 0) {
            g.ms = 0;
            S().setcolor(0);
            S().line(X, 0, X, 12);
        }
    }
    // 0 next, 1 new wall, 2 quit
    int frame() {
        if (g.score > 1200000000u) g.score = 1200000000u;
        showscore();
        // One key is taken per frame, and keypress keeps its value until replaced, so a single j
        // or l keeps the paddle moving. keybuf remembers that direction for the commands below.
        if (pf->kbd.kbhit()) {
            g.keypress = uint8_t(pf->kbd.getch());
            if (g.keypress == 'j' || g.keypress == 'l') g.keybuf = g.keypress;
        }
        countblocks();
        if (g.nblocks <= 0) {
            youwin();
            // A win ends the frame before anything moves and without a framedelay.
            return 1;
        }
        if (g.keypress == 'a') {
            g.keypress = g.keybuf;
            g.dopple = 0;
        }
        // At score 0 the key is not replaced, so d stays pending and takes effect once there are
        // points, unless another key comes first.
        if (g.keypress == 'd' && g.score != 0) {
            g.keypress = g.keybuf;
            g.dopple = 1;
            g.splitx = int16_t(640 - g.splitr);
            g.splity = int16_t(g.y - g.splitr);
        }
        if (g.keypress == 'j' && g.x > 0) g.x = int16_t(g.x - g.s);
        if (g.keypress == 'l' && g.x < 640 - (g.barsize + 5 * g.s + 2)) g.x = int16_t(g.x + g.s);
        S().setcolor(0);
        // The paddle covers x + 6 to x + 126. Clearing x to x + 5 here and x + 127 to x + 132
        // below removes what a step of 5 either way leaves behind.
        S().line(g.x, g.y, g.x + g.s, g.y);
        S().setcolor(15);
        S().line(g.x + g.s + 1, g.y, g.x + g.s + g.barsize + 1, g.y);
        if (g.keypress == 'k') {
            // Before any j or l, keypress stays k and a new shot starts as soon as the last one
            // ends.
            if (g.keybuf != 0) g.keypress = g.keybuf;
            if (g.ms != 1) firelaser();
        }
        if (g.ms == 1) movelaser();
        S().setcolor(0);
        S().line(g.x + g.s + g.barsize + 2, g.y, g.x + 2 * g.s + g.barsize + 2, g.y);
        probeball(g.cx, g.cy, g.cr, true);
        // Runs even when dopple is 0, from wherever the second ball was left.
        probeball(g.splitx, g.splity, g.splitr, false);
        S().setcolor(5);
        S().circle(g.cx, g.cy, g.cr);
        if (g.dopple == 1) {
            // Each frame with the second ball costs a point. dopple is set only with a score above
            // 0 and cleared on reaching 0, so the unsigned score cannot wrap here.
            g.score = g.score - 1;
            if (g.score == 0)
                g.dopple = 0;
            else {
                S().setcolor(11);
                S().circle(g.splitx, g.splity, g.splitr);
            }
        }
        pf->hst->framedelay(S(), pf->spk);
        S().setcolor(0);
        // Both circles go black before the balls move, so the next frame's probes do not meet the
        // outlines.
        S().circle(g.splitx, g.splity, g.splitr);
        if (g.dopple == 1) motion(g.splitx, g.splity, g.splitr, g.splitxd, g.splityd, false);
        S().setcolor(0);
        S().circle(g.cx, g.cy, g.cr);
        motion(g.cx, g.cy, g.cr, g.cxd, g.cyd, true);
        return g.keypress == 'q' ? 2 : 0;
    }
};

// Keeps what a window would show at each pause and every speaker change. The screens it keeps
// are on the heap, as the platform's is: two of them are far more than a wasm stack holds.
class recordinghost final : public host {
  public:
    void framedelay(const screen& s, speaker& spk) override {
        *pause = s.pixels();
        take(spk);
    }
    void sweepdelay(const screen& s, speaker& spk) override {
        // Nothing is drawn during the sweep, so the first of its 1200 pauses is enough. The caller
        // must set sweeps back to 0 after each win.
        if (sweeps++ == 0) *sweepimage = s.pixels();
        take(spk);
    }
    void take(speaker& spk) {
        for (size_t i = 0; i < spk.pending(); ++i) tones.push_back(spk.at(i).divisor);
        spk.drain();
    }
    std::unique_ptr<screen::pixels_t> pause = std::make_unique<screen::pixels_t>(),
                                      sweepimage = std::make_unique<screen::pixels_t>();
    int sweeps = 0;
    std::vector<uint32_t> tones;
};

// Returns an empty string for equal screens, otherwise the first differing pixel: index 1290 is
// reported as 10,2.
std::string firstdiff(const screen::pixels_t& a, const screen::pixels_t& b) {
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return {};
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "pixel " + std::to_string(i % 640) + "," + std::to_string(i / 640) + ": " +
                   std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return {};
}

// Sets up both games alike, feeds them the same keys and compares after each frame. The first
// mismatch returns from here, as later frames would only repeat it.
void runlockstep(uint16_t seed, uint64_t frames, uint32_t keyseed, const std::string& keyset,
                 uint32_t startscore = 0) {
    test::field f;
    recordinghost fh, rh;
    f.pf->hst = &fh;
    startup(f.g, *f.pf, seed);
    newwall(f.g, *f.pf);
    refgame r;
    r.pf->hst = &rh;
    r.start(seed);
    r.newwall();
    ASSERT_EQ(firstdiff(f.scr().pixels(), r.S().pixels()), "") << "after start-up";
    // Set after newwall, which needs score 0 to place the second ball.
    f.g.score = r.g.score = startscore;

    std::mt19937 rnd(keyseed);
    int walls = 0, shots = 0, splits = 0, atceiling = 0;
    for (uint64_t n = 1; n <= frames; ++n) {
        if (rnd() % 23 == 0) {
            // A second key waits in the queue for the next frame, which tests that both sides take
            // them in the same order.
            const int count = rnd() % 4 == 0 ? 2 : 1;
            for (int i = 0; i < count; ++i) {
                const uint8_t key = uint8_t(keyset[rnd() % keyset.size()]);
                f.pf->kbd.type(key);
                r.pf->kbd.type(key);
            }
        }
        const frameoutcome o = runframe(f.g, *f.pf);
        const int ro = r.frame();
        ASSERT_EQ(int(o), ro) << "frame " << n;
        ASSERT_EQ(firstdiff(*fh.pause, *rh.pause), "") << "pause of frame " << n;
        ASSERT_EQ(firstdiff(f.scr().pixels(), r.S().pixels()), "") << "end of frame " << n;
        ASSERT_EQ(fh.tones, rh.tones) << "tones of frame " << n;
        fh.tones.clear();
        rh.tones.clear();
        const gamestate& a = f.g;
        const refstate& b = r.g;
        ASSERT_TRUE(a.keypress == b.keypress && a.keybuf == b.keybuf && a.x == b.x &&
                    a.cx == b.cx && a.cy == b.cy && a.cxd == b.cxd && a.cyd == b.cyd &&
                    a.score == b.score && a.dopple == b.dopple && a.splitx == b.splitx &&
                    a.splity == b.splity && a.splitxd == b.splitxd && a.splityd == b.splityd &&
                    a.ms == b.ms && a.mx == b.mx && a.my == b.my && a.nblocks == b.nblocks &&
                    std::strcmp(a.mystring, b.mystring) == 0)
            << "state of frame " << n;
        if (o == frameoutcome::newwall) {
            ASSERT_EQ(firstdiff(*fh.sweepimage, *rh.sweepimage), "") << "sweep of frame " << n;
            fh.sweeps = rh.sweeps = 0;
            ++walls;
            newwall(f.g, *f.pf);
            r.newwall();
        }
        if (o == frameoutcome::quit) break;
        // A shot is launched at 350 and moved in the same frame, so 345 marks a launch.
        shots += a.ms == 1 && a.my == 345;
        splits += a.dopple;
        atceiling += a.score >= 1200000000u;
    }
    // The run must have exercised what it compares.
    EXPECT_GT(walls, 0);
    EXPECT_GT(shots, 0);
    EXPECT_GT(splits, 0);
    if (startscore >= 1199000000u) {
        EXPECT_GT(atceiling, 0) << "never reached the ceiling";
    }
    std::printf("seed %u: %d walls, %d shots, %d frames with the second ball\n", seed, walls, shots,
                splits);
}

TEST(ReferenceModel, CommandKeysAgreeFrameByFrame) {
    // Repeated letters weight the draw: j, l and k are three times as likely as d or a. Without q
    // the run lasts all its frames.
    for (uint16_t seed : {uint16_t{1}, uint16_t{7}, uint16_t{4242}})
        runlockstep(seed, 20000, seed * 31u + 5u, "jlkdajlkjlk");
}

TEST(ReferenceModel, OtherKeysAndScanCodesAgreeFrameByFrame) {
    // The explicit length keeps the zero byte from ending the string, and 22 also takes in the
    // literal's own closing zero. Keys such as J replace keypress but not keybuf, so they stop the
    // paddle.
    runlockstep(99, 20000, 12345, std::string("jlkdaJLK \x00\x4b\x4d\x48jjllkkdd", 22));
}

TEST(ReferenceModel, AgreesAtTheScoresCeiling) {
    // One hit takes 1199999995 to 1200000005, and the next frame cuts it to 1200000000 before
    // showing it.
    runlockstep(321, 20000, 777, "jlkajlkjlkjlkjlkd", 1199999995u);
}

} // namespace
} // namespace pw
