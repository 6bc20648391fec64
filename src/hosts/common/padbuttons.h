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

inline bool ispadbutton(std::string_view name) {
    return std::find(padbuttons.begin(), padbuttons.end(), name) != padbuttons.end();
}

} // namespace pw
