// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowhost.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "hosts/common/pacer.h"
#include "hosts/common/scaler.h"
#include "hosts/sdl/keymap.h"
#include "hosts/sdl/sdlaudio.h"
#include "hosts/sdl/xdisplay.h"
#include "hosts/stopsignal.h"
#include "platform/palette.h"

namespace pw {

namespace {

class windowhost final : public gamehost {
  public:
    windowhost(const windowsettings& s) : settings(s), clock(s.fps) {}
    ~windowhost() override;
    bool open(std::string& error);

    void framedelay(const screen& scr, speaker& spk) override;
    void sweepdelay(const screen& scr, speaker& spk) override;
    void pollevents(keyboard& kbd, bool acceptkeys) override;
    bool closed() const override { return isclosed; }
    const screen* presented() const override { return pausedone ? pauseimage.get() : nullptr; }

  private:
    void readevents();
    void onkey(const SDL_KeyboardEvent& k);
    void ontext(const char* text);
    void type(const pccodes& c);
    void takesurface();
    void present(const screen& scr);
    void waitfor(speaker& spk);

    windowsettings settings;
    gameclock clock;
    pacer pace;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    bool surfacestale = true;
    placement place;
    std::array<uint32_t, 16> colours{};
    std::unique_ptr<screen> shown = std::make_unique<screen>(); // what the window shows now
    std::unique_ptr<screen> pauseimage;
    bool pausedone = false;
    changefinder::rects changes{};
    std::array<SDL_Rect, changefinder::maxrects> updates{};
    std::unique_ptr<sdlaudio> audio;
    keyboard* kbd = nullptr;
    bool acceptkeys = true;
    bool droptext = false;
    bool isclosed = false;
    bool fullscreen = false;
};

// SDL falls back on drivers that show nothing (offscreen, dummy) when there is no display; a
// player would see nothing and hear the game play blind. So unless SDL_VIDEODRIVER names one,
// only the drivers of real displays are tried, and each only when its display is announced
// (the Wayland library prints its own complaints when it is not).
bool startvideo(std::string& error) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error += error.empty() ? "" : "; ";
        if (std::string_view(driver) == "x11")
            error += "cannot reach the X display '" + std::string(SDL_getenv("DISPLAY")) + "'";
        else
            error += SDL_GetError();
    }
    if (!x11 && !wayland)
        error = display ? "no display (DISPLAY is set but empty; " + error + ")"
                        : "no display (DISPLAY and WAYLAND_DISPLAY are not set; " + error + ")";
    return false;
}

// The audio libraries report a missing device at length on standard error; the game says it in
// one line of its own.
class quietstderr {
  public:
    quietstderr() {
        std::fflush(stderr);
        saved = dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
            close(null);
        }
    }
    ~quietstderr() {
        if (saved < 0) return;
        dup2(saved, 2);
        close(saved);
    }
    quietstderr(const quietstderr&) = delete;
    quietstderr& operator=(const quietstderr&) = delete;

  private:
    int saved = -1;
};

windowhost::~windowhost() {
    audio.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

bool windowhost::open(std::string& error) {
    // The run's own handlers end it after the current frame; SDL's would only post a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface is written by us and sent as changed rectangles; left to itself SDL
    // may put an OpenGL renderer behind it, which on a display without a GPU (software GL)
    // costs many times the whole game.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!startvideo(error)) return false;
    int scale = settings.scale;
    if (scale == 0) {
        SDL_Rect area{0, 0, screenwidth, screenheight};
        if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
        scale = largestscale(area.w, area.h);
    }
    fullscreen = settings.fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("pixelwall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              screenwidth * scale, screenheight * scale, flags);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, screenwidth, screenheight);
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") watchxdisplay();
    takesurface();
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    if (settings.keepimage) pauseimage = std::make_unique<screen>();

    if (!settings.mute) {
        std::string why;
        {
            quietstderr quiet;
            sdlaudio::beforeinit();
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                why = SDL_GetError();
            else
                audio = sdlaudio::open(settings.volume, why);
        }
        if (!audio) std::fprintf(stderr, "pixelwall: no sound: %s\n", why.c_str());
    }
    return true;
}

void windowhost::takesurface() {
    surface = SDL_GetWindowSurface(window);
    surfacestale = false;
    if (!surface) return;
    place = fitscreen(surface->w, surface->h);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = SDL_MapRGB(surface->format, (palette[i] >> 16) & 0xff,
                                (palette[i] >> 8) & 0xff, palette[i] & 0xff);
    // Black borders and the whole screen: nothing of the old surface can be trusted.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    shown->pixels().fill(0);
    const pixeltarget t{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                        surface->h, surface->format->BytesPerPixel};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    drawscaled(shown->pixels(), rect{0, 0, screenwidth, screenheight}, colours, t, place);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

void windowhost::present(const screen& scr) {
    if (surfacestale) takesurface();
    if (!surface) return;
    const std::size_t n = changefinder::find(scr.pixels(), shown->pixels(), changes);
    if (n == 0) return;
    const pixeltarget t{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                        surface->h, surface->format->BytesPerPixel};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const rect& r = changes[i];
        drawscaled(scr.pixels(), r, colours, t, place);
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::size_t at = static_cast<std::size_t>(y * screenwidth + r.x);
            std::copy_n(scr.pixels().begin() + static_cast<std::ptrdiff_t>(at), r.w,
                        shown->pixels().begin() + static_cast<std::ptrdiff_t>(at));
        }
        const rect w = windowrect(r, place, surface->w, surface->h);
        if (!w.empty()) updates[m++] = SDL_Rect{w.x, w.y, w.w, w.h};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (m > 0) SDL_UpdateWindowSurfaceRects(window, updates.data(), static_cast<int>(m));
}

void windowhost::type(const pccodes& c) {
    if (!acceptkeys || !kbd) return;
    for (uint8_t i = 0; i < c.count; ++i) kbd->type(c.codes[i]);
}

void windowhost::onkey(const SDL_KeyboardEvent& k) {
    const SDL_Keycode sym = k.keysym.sym;
    const uint16_t mod = k.keysym.mod;
    droptext = false;
    if (isfullscreentoggle(sym, mod)) {
        if (k.repeat == 0) {
            fullscreen = !fullscreen;
            SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            surfacestale = true;
        }
        return;
    }
    const pccodes c = keydowncodes(sym, mod);
    // A key that gave its codes here (Ctrl or Alt with a letter) may still send its letter as
    // text: that text is not a key of its own.
    droptext = c.count > 0;
    type(c);
}

void windowhost::ontext(const char* text) {
    if (droptext) {
        droptext = false;
        return;
    }
    while (*text) {
        std::size_t used = 1;
        type(textcodes(text, used));
        text += used;
    }
}

void windowhost::readevents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            isclosed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                isclosed = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                surfacestale = true;
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            onkey(e.key);
            break;
        case SDL_TEXTINPUT:
            ontext(e.text.text);
            break;
        default:
            break;
        }
    }
}

void windowhost::pollevents(keyboard& k, bool accept) {
    kbd = &k;
    acceptkeys = accept;
    readevents();
}

// The sound up to the new game time, then the wait for it; events made during the next
// stretch of play carry that time.
void windowhost::waitfor(speaker& spk) {
    const uint64_t t = clock.ns();
    if (audio) audio->play(spk, t / 1000);
    spk.drain();
    // Once the window is closed or a stop signal came, the run only finishes its frame: no
    // reason to wait.
    if (!isclosed && stopsignal == 0) pace.waituntil(t);
    spk.settime(t / 1000);
}

void windowhost::framedelay(const screen& scr, speaker& spk) {
    if (!isclosed) present(scr);
    if (pauseimage) {
        pauseimage->pixels() = scr.pixels();
        pausedone = true;
    }
    clock.frame();
    waitfor(spk);
}

void windowhost::sweepdelay(const screen& scr, speaker& spk) {
    readevents();
    if (!isclosed) present(scr);
    clock.sweepstep();
    waitfor(spk);
}

} // namespace

std::unique_ptr<gamehost> openwindow(const windowsettings& settings, std::string& error) {
    auto h = std::make_unique<windowhost>(settings);
    if (!h->open(error)) return nullptr;
    return h;
}

} // namespace pw
