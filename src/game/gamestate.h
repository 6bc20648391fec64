// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace pw {

// Every value of the game, in one record that main owns for the whole run and hands to every
// operation. The widths are part of the behaviour: coordinates, flags and counters are signed
// 16-bit, the score and the points per hit unsigned 32-bit, keys 8-bit character codes.
// Values that live only inside one operation (loop counters, probe points) are its locals. The
// original's two busy countdowns, of the frame's pause and of the win sweep's steps, have no
// counter here: the host's waits stand in for them (platform/platform.h).
struct gamestate {
    // Keys: the command of the current frame, and the last movement key (j or l), 0 until
    // one is read.
    uint8_t keypress = 0;
    uint8_t keybuf = 0;

    // The driver and mode that graphics start-up writes back. Written, never read: they are
    // kept because the original's start-up fills them in.
    int16_t GraphDriver = 0;
    int16_t GraphMode = 0;

    // Paddle: left end of its footprint, its row, the step of everything that moves, and the
    // width of a wall cell (which is also the paddle body's span).
    int16_t x = 0;
    int16_t y = 350;
    int16_t s = 5;
    int16_t barsize = 120;

    // Main ball: centre, radius, direction flags (1 while the coordinate grows).
    int16_t cx = 628;
    int16_t cy = 338;
    int16_t cr = 12;
    int16_t cxd = 0;
    int16_t cyd = 0;

    uint32_t score = 0;
    uint32_t points = 10;

    // The score as it was last drawn, so that it can be drawn again in black. Before the first
    // frame it holds a text that is only ever drawn in black over black.
    char mystring[48] = "pixelwall score text, drawn once only in black.";

    // Second ball: on while dopple is 1. Its fields are given by the first newwall.
    int16_t dopple = 0;
    int16_t splitx = 628;
    int16_t splity = 338;
    int16_t splitr = 12;
    int16_t splitxd = 1;
    int16_t splityd = 1;

    // Laser: in flight while ms is 1; mx is the paddle body's left end at the launch, my the
    // shot's lower end.
    int16_t ms = 0;
    int16_t mx = 0;
    int16_t my = 0;

    // Bricks found by this frame's census.
    int16_t nblocks = 0;

    // One full turn as the probe rings use it: this value, not the exact 2 pi. The rings'
    // angles and their cosines and sines are frozen from it in playfield/ringangles.h.
    double fullcirclerad = 6.2831853;
};

// The first text fills the buffer: 47 characters and the zero.
static_assert(gamestate{}.mystring[46] != '\0');

// How a frame ends.
enum class frameoutcome { next, newwall, quit };

} // namespace pw
