// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// What the host and the page's main ask of the page (page/library.js).
extern "C" {
// The whole scale the page wants the canvas at.
int pwjs_scale();
// Tells the page where the canvas's RGBA pixels are: 640 x 480 at the scale, kept in place until
// the next call.
void pwjs_setscreen(const uint32_t* rgba, int scale);
// Puts n rectangles (x, y, w, h each, in canvas pixels) of the RGBA pixels on the canvas.
void pwjs_upload(const int32_t* rects, int n);
// Hands the page's audio worklet n samples of sound, -1 to 1.
void pwjs_sound(const float* samples, int n);
// Suspends the game until the browser's next display frame.
void pwjs_nextframe();
// Whether the page is hidden or the player paused the game.
int pwjs_paused();
// The game reached frame n.
void pwjs_frame(double n);
// The game is over and no other was asked for: the picture stays.
void pwjs_ended();
}
