// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>

namespace pw::py {

// The pictures a learner may ask for besides the screen's own colour indices, made from a
// 640 x 480 screen of indices (rows of 640, contiguous).
enum class picture { indices, indiceshalf, rgb, rgbhalf, gray84 };
inline constexpr picture allpictures[] = {picture::indices, picture::indiceshalf, picture::rgb,
                                          picture::rgbhalf, picture::gray84};

inline constexpr int halfwidth = 320, halfheight = 240;
inline constexpr int graysize = 84;

// How many bytes one game's picture of this kind takes.
size_t picturebytes(picture kind);

// 320 x 240 indices: each 2 x 2 block gives its first colour that is not black, reading along
// its top row and then its bottom row, so that one-pixel outlines (the balls, the laser) stay
// visible at half the size; a block with nothing in it is black.
void halveindices(const uint8_t* screen, uint8_t* out);
// 640 x 480 x 3: the palette's red, green and blue of every pixel.
void torgb(const uint8_t* screen, uint8_t* out);
// 320 x 240 x 3: the mean colour of each 2 x 2 block, rounded to the nearest.
void halvergb(const uint8_t* screen, uint8_t* out);

// 84 x 84 grey levels, the picture of the DQN's preprocessing: each colour's luma
// (299 R + 587 G + 114 B) / 1000, rounded, averaged over the area of the screen that each
// pixel covers (pixels cut by its edges count in part), rounded to the nearest. The sums are
// exact whole numbers, so the result is the same on every machine.
void togray84(const uint8_t* screen, uint8_t* out);

// The picture of this kind into out, picturebytes(kind) of them: of indices, the screen's copy.
void makepicture(picture kind, const uint8_t* screen, uint8_t* out);

// The same pictures without SIMD: what other CPUs use, and what the tests hold the fast forms
// of this one to.
namespace portable {
void halveindices(const uint8_t* screen, uint8_t* out);
void torgb(const uint8_t* screen, uint8_t* out);
void halvergb(const uint8_t* screen, uint8_t* out);
void togray84(const uint8_t* screen, uint8_t* out);
} // namespace portable

} // namespace pw::py
