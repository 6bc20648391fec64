// SPDX-License-Identifier: MIT
#include "hosts/sdl/videostart.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "hosts/common/placement.h"
#include "hosts/common/quoted.h"

namespace pw {

namespace {

// The window's surface is written by us and sent as changed rectangles; left to itself SDL
// may put an OpenGL renderer behind it, which on a display without a GPU (software GL) costs
// many times the whole game. So it is told not to, except on a driver that has no surface of
// its own in software (the Linux console's KMSDRM): there SDL's renderer with a streaming
// texture behind the surface is the one way to show the picture, and a GPU to draw it is
// there. On Wayland the window's buffers are ours (waylandtarget).
void choosesurface() {
    if (!wholescreenonly()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

} // namespace

bool wholescreenonly() {
    return std::string_view(SDL_GetCurrentVideoDriver()) == "KMSDRM";
}

// SDL falls back on drivers that show nothing (offscreen, dummy) when there is no display; a
// player would see nothing and hear the game play blind. So unless SDL_VIDEODRIVER names one,
// only the drivers of real displays are tried, and each only when its display is announced
// (the Wayland library prints its own complaints when it is not).
bool startvideo(std::string& error) {
    // The run's own handlers end it after the current frame; SDL's would only post a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            choosesurface();
            return true;
        }
        error = SDL_GetError();
        return false;
    }
    const char* display = SDL_getenv("DISPLAY");
    const bool x11 = display != nullptr && *display != '\0';
    const char* waylanddisplay = SDL_getenv("WAYLAND_DISPLAY");
    const bool wayland = waylanddisplay != nullptr && *waylanddisplay != '\0';
    error.clear();
    for (const char* driver : {"x11", "wayland", "KMSDRM"}) {
        if (std::string_view(driver) == "x11" && !x11) continue;
        if (std::string_view(driver) == "wayland" && !wayland) continue;
        // Over an empty SDL_VIDEODRIVER too, with which SDL would pick a driver itself.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            choosesurface();
            return true;
        }
        error += error.empty() ? "" : "; ";
        if (std::string_view(driver) == "x11")
            error += "cannot reach the X display " + quoted(SDL_getenv("DISPLAY"), pathmost);
        else
            error += SDL_GetError();
    }
    if (!x11 && !wayland)
        error = display ? "no display (DISPLAY is set but empty; " + error + ")"
                        : "no display (DISPLAY and WAYLAND_DISPLAY are not set; " + error + ")";
    return false;
}

// The frame (title bar, borders) is known only once a window manager has framed the window, so
// the window opens at scale 1 and grows when it has.
SDL_Window* opensizedwindow(const windowsettings& s, std::string& reduced, std::string& error) {
    reduced.clear();
    const bool whole = wholescreenonly();
    SDL_Window* window = SDL_CreateWindow(
        "pixelwall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenwidth, screenheight,
        whole ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    if (whole) return window; // no frame to wait for, no size to choose
    SDL_SetWindowMinimumSize(window, screenwidth, screenheight);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect area{0, 0, screenwidth, screenheight};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
    int top = 0, left = 0, bottom = 0, right = 0;
    // A window manager sets the frame soon after the window is shown; without one (a bare X
    // server, a kiosk) none comes, and the wait gives up after a quarter of a second.
    for (int i = 0; i < 25; ++i) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
            top + left + bottom + right > 0)
            break;
        SDL_Delay(10);
    }
    const int framew = left + right, frameh = top + bottom;
    const int fits = largestscale(area.w, area.h, framew, frameh);
    int k = s.scale == 0 ? fits : s.scale;
    if (k > fits) {
        std::fprintf(stderr,
                     "pixelwall: %s %d does not fit the desktop (%dx%d with the window's "
                     "frame): using %d\n",
                     s.scalefrom.c_str(), k, area.w, area.h, fits);
        k = fits;
    }
    const int w = screenwidth * k, h = screenheight * k;
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, area.x + left + std::max(0, (area.w - w - framew) / 2),
                          area.y + top + std::max(0, (area.h - h - frameh) / 2));
    if (s.fullscreen) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (int shownw = 0, shownh = 0; s.scale > 0) {
        SDL_GetWindowSize(window, &shownw, &shownh);
        if (shownw < screenwidth * s.scale)
            reduced = "scale " + std::to_string(s.scale) + " does not fit: using " +
                      std::to_string(shownw / screenwidth);
    }
    return window;
}

} // namespace pw
