// SPDX-License-Identifier: MIT
#pragma once
#include "game/gamestate.h"
#include "platform/platform.h"

namespace pw {

// The panel below the paddle row: title, credits, dedications, the key help and the circled
// "C" set into the first credit line. Drawn once at start-up and never again.
void drawcredits(const gamestate& g, platform& pf);

// The panel's words, each at its place in the panel's plan.
namespace panel {
inline constexpr char toolcredit[] = "Ported to C++20 with CMake, SDL2   pixelwall port team";
inline constexpr char title[] = "pixelwall - a faithful port of a DOS brick game to C++20";
inline constexpr char dedication1[] = "For everyone who plays it now.";
inline constexpr char dedication2[] = "For the players of DOS PCs";
inline constexpr char dedication3[] = "And for all who keep old games alive.";
inline constexpr char blessing[] = "May every wall you meet fall down";
inline constexpr char exclamation[] = "Long live bricks!";
inline constexpr char help[] = "Q to quit; J moves left; L moves right.";
inline constexpr char thanks[] = "Thanks to all who play!";
inline constexpr char docscredit[] = "Rules of play are in docs/behaviour.md";
inline constexpr char buildcredit[] = "Build notes are in README.md";
} // namespace panel

} // namespace pw
