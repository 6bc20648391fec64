// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowhost.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>

#include "hosts/common/pacer.h"
#include "hosts/common/presenter.h"
#include "hosts/endrun.h"
#include "hosts/sdl/keyrouter.h"
#include "hosts/sdl/quietstderr.h"
#include "hosts/sdl/surfacetarget.h"
#include "hosts/sdl/videostart.h"
#include "hosts/sdl/windowtitle.h"
#include "hosts/sdl/xdisplay.h"
#include "hosts/sound/opensound.h"

namespace pw {

namespace {

class windowhost final : public gamehost {
  public:
    windowhost(const windowsettings& s, keyboard& k)
        : settings(s), clock(s.fps), keys(k), title(s.keymap) {}
    ~windowhost() override;
    bool open(std::string& error);

    void framedelay(const screen& scr, speaker& spk) override;
    void sweepdelay(const screen& scr, speaker& spk) override;
    void pollevents(bool acceptkeys) override;
    bool closed() const override { return isclosed; }
    const screen* presented() const override { return pausedone ? pauseimage.get() : nullptr; }

  private:
    enum class pausestate { none, asked, waiting };

    void onevent(const SDL_Event& e);
    void onkey(const SDL_KeyboardEvent& k);
    void readevents();
    void waitwhilepaused();
    void settitle();
    void takesurface();
    void present(const screen& scr);
    void waitforgametime(speaker& spk);

    windowsettings settings;
    gameclock clock;
    pacer pace;
    SDL_Window* window = nullptr;
    surfacetarget surface;
    bool surfacestale = true;
    presenter picture;
    std::unique_ptr<screen> pauseimage;
    bool pausedone = false;
    std::unique_ptr<sounddevice> audio;
    keyrouter keys;
    windowtitle title;
    pausestate pause = pausestate::none;
    bool isclosed = false;
    bool fullscreen = false;
};

windowhost::~windowhost() {
    audio.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

bool windowhost::open(std::string& error) {
    if (!startvideo(error)) return false;
    keys.start(settings.keymap);
    fullscreen = settings.fullscreen;
    window = makewindow(settings.scale, fullscreen, error);
    if (!window) return false;
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") watchxdisplay();
    takesurface();
    if (surfacestale) {
        error = SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    settitle();
    if (settings.keepimage) pauseimage = std::make_unique<screen>();

    if (!settings.mute) {
        std::string why;
        {
            quietstderr quiet;
            audio = opensound(settings.volume, why);
        }
        if (!audio) std::fprintf(stderr, "pixelwall: no sound: %s\n", why.c_str());
    }
    // The game's time starts now, not when the host was made: opening took a while.
    pace.resume(0);
    return true;
}

void windowhost::settitle() {
    const windowtitle::state s{pause != pausestate::none, keys.capslock(), !keys.accepts()};
    if (const char* t = title.update(SDL_GetTicks64(), s)) SDL_SetWindowTitle(window, t);
}

// The window's surface again, and on it the picture shown, whole: nothing of the old surface
// can be trusted. Stays stale while the window has no surface.
void windowhost::takesurface() {
    surfacestale = !surface.take(window);
    if (surfacestale) return;
    picture.place(fit(settings.scaling, surface.width(), surface.height()), surface.format());
    picture.present(picture.shown(), surface);
}

void windowhost::present(const screen& scr) {
    if (surfacestale) takesurface();
    picture.present(scr, surface);
}

void windowhost::onkey(const SDL_KeyboardEvent& k) {
    switch (keys.keydown(k, pause == pausestate::waiting)) {
    case windowkey::fullscreen:
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        surfacestale = true;
        break;
    case windowkey::screenshot:
        if (settings.savescreen)
            title.say(settings.savescreen(picture.shown()), SDL_GetTicks64() + 4000);
        break;
    case windowkey::pause:
        pause = pause == pausestate::waiting ? pausestate::none : pausestate::asked;
        break;
    case windowkey::resume:
        pause = pausestate::none;
        break;
    case windowkey::endreplay:
        isclosed = true;
        break;
    case windowkey::none:
        break;
    }
}

void windowhost::onevent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        isclosed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            isclosed = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (settings.autopause && pause == pausestate::none) pause = pausestate::asked;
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
        keys.text(e.text.text);
        break;
    default:
        break;
    }
}

void windowhost::readevents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) onevent(e);
    settitle();
}

// Between frames, so that a paused game is whole: nothing moves, the sound device runs dry
// into silence, and the window is still redrawn when it is uncovered or resized. On X not in
// SDL's own wait (see waitforxinput).
void windowhost::waitwhilepaused() {
    if (pause == pausestate::none) return;
    pause = pausestate::waiting;
    settitle();
    while (pause == pausestate::waiting && !isclosed && stopsignal == 0) {
        SDL_Event e;
        if (!waitforxinput(window, 100) && SDL_WaitEventTimeout(&e, 100)) onevent(e);
        readevents();
        if (surfacestale) takesurface();
    }
    pace.resume(clock.ns());
    settitle();
}

void windowhost::pollevents(bool accept) {
    keys.accept(accept);
    readevents();
    waitwhilepaused();
}

// The sound up to the new game time, then the wait until the real clock reaches it; events
// made during the next stretch of play carry that time.
void windowhost::waitforgametime(speaker& spk) {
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
    waitforgametime(spk);
}

// The PC's keyboard kept filling its buffer during the win sweep's busy delays: the keys
// typed then are read after the sweep, as any others.
void windowhost::sweepdelay(const screen& scr, speaker& spk) {
    readevents();
    if (!isclosed) present(scr);
    clock.sweepstep();
    waitforgametime(spk);
}

} // namespace

std::unique_ptr<gamehost> openwindow(const windowsettings& settings, keyboard& kbd,
                                     std::string& error) {
    auto h = std::make_unique<windowhost>(settings, kbd);
    if (!h->open(error)) return nullptr;
    return h;
}

} // namespace pw
