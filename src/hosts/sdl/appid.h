// SPDX-License-Identifier: MIT
#pragma once

namespace pw {

// The name desktops know the program by: its menu entry's file name, its icon's name, its
// metadata's id, and what a dock matches a window to.
inline constexpr const char* appid = "io.github.pixelwall.pixelwall";

// Before the video starts: the window's X class (WM_CLASS) and Wayland app id are the
// application id, so that a dock ties the window to its menu entry (StartupWMClass), and
// SDL's other names for the program (the screen saver's inhibition) are "pixelwall". A
// player's own SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS is left as it is.
void nameapplication();

} // namespace pw
