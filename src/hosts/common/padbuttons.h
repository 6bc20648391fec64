// SPDX-License-Identifier: MIT
#pragma once
#include <algorithm>
#include <array>
#include <string_view>

namespace pw {

// A game controller's buttons by SDL 2's names (SDL_GameControllerGetStringForButton), so that
// a map of them is checked where it is read, the settings file's line named, before any SDL
// starts; the window's test holds the list to SDL's own.
// A table, six names a row.
// clang-format off
inline constexpr std::array<std::string_view, 21> padbuttons{
    "a",        "b",        "x",          "y",           "back",         "guide",
    "start",    "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",
    "dpdown",   "dpleft",   "dpright",    "misc1",       "paddle1",      "paddle2",
    "paddle3",  "paddle4",  "touchpad"};
// clang-format on

// The pad's buttons as the game's keys, by SDL's names of a game controller's buttons: the
// d-pad's left and right (and the left stick's, past a dead zone) move the paddle as the
// arrows do under --map arrows, A and B fire the laser, X buys the second ball, Y switches it
// off. Start is Pause, the window's; Back held for two seconds quits, so that no button
// knocked by chance ends a game.
inline constexpr std::string_view defaultpadmap = "dpleft=j,dpright=l,a=k,b=k,x=d,y=a";

inline bool ispadbutton(std::string_view name) {
    return std::find(padbuttons.begin(), padbuttons.end(), name) != padbuttons.end();
}

} // namespace pw
