// SPDX-License-Identifier: MIT
#pragma once
#include <array>

#include "playfield/extended.h"

namespace pw {

// The twelve probe angles, k turns of the game's full turn 6.2831853 / 12 added up one after
// another (the quotient in extended precision, each sum stored as a double), with the cosine
// and sine of each as the x87 gives them in extended precision. The turn falls short of 2 pi,
// and that shortfall decides several of the ring points, so the very bits matter.
//
// Made once with scripts/ringangles.cpp, compiled with g++ on x86-64 Linux, where long double
// is the x87's extended format and cosl and sinl are glibc's; frozen here so that every target
// gets the same bits. The RingAngles tests (tests/ring_test.cpp) derive them again on x86 and
// compare.
struct probeangle {
    double angle;
    extended cos, sin;
};

inline constexpr std::array<probeangle, 12> probeangles{{
    // clang-format off
    {0x0p+0,               {false, 0x8000000000000000u, -63}, {false, 0x0000000000000000u, 0}},
    {0x1.0c15237db38a1p-1, {false, 0xddb3d7440b5065acu, -64}, {false, 0xfffffffb8c9801d5u, -65}},
    {0x1.0c15237db38a1p+0, {false, 0x800000047367fe21u, -64}, {false, 0xddb3d740308f2f6fu, -64}},
    {0x1.921fb53c8d4f1p+0, {false, 0xf6b04e8d31319899u, -93}, {false, 0xffffffffffffffe2u, -64}},
    {0x1.0c15237db38a1p+1, {true,  0xffffffee3260072bu, -65}, {false, 0xddb3d747e6119bb6u, -64}},
    {0x1.4f1a6c5d206c9p+1, {true,  0xddb3d73c55cdf4feu, -64}, {false, 0x8000000b20840229u, -64}},
    {0x1.921fb53c8d4f1p+1, {true,  0xffffffffffffff89u, -64}, {false, 0xf6b04e8d3131987du, -92}},
    {0x1.d524fe1bfa319p+1, {true,  0xddb3d74bc0d2dd8du, -64}, {true,  0xffffffe0d827e2b4u, -65}},
    {0x1.0c15237db38a1p+2, {true,  0x80000011cd9ff837u, -64}, {true,  0xddb3d7387b0cc25au, -64}},
    {0x1.2d97c7ed69fb5p+2, {true,  0xb9043a69e4e5323au, -91}, {true,  0xfffffffffffffef5u, -64}},
    {0x1.4f1a6c5d206c9p+2, {false, 0xffffffd37deff56fu, -65}, {true,  0xddb3d74f9b940f30u, -64}},
    {0x1.709d10ccd6dddp+2, {false, 0xddb3d734a04b7f82u, -64}, {true,  0x800000187abc09ddu, -64}},
    // clang-format on
}};

} // namespace pw
