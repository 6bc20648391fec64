// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowhost.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>

#include "hosts/common/noticetarget.h"
#include "hosts/common/notices.h"
#include "hosts/common/pacer.h"
#include "hosts/common/presenter.h"
#include "hosts/endrun.h"
#include "hosts/sdl/appid.h"
#include "hosts/sdl/displaylost.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/keyrouter.h"
#include "hosts/sdl/quietstderr.h"
#include "hosts/sdl/sdlkeys.h"
#include "hosts/sdl/videostart.h"
#include "hosts/sdl/waylandtarget.h"
#include "hosts/sdl/windowtarget.h"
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
    void tell(std::string text);
    void showcaps();
    void shownotices();
    void readnews();
    void onpad(const gamepads::meaning& m);

    windowsettings settings;
    gameclock clock;
    pacer pace;
    SDL_Window* window = nullptr;
    std::unique_ptr<windowtarget> surface; // the window's surface, or Wayland's buffers
    bool surfacestale = true;
    presenter picture;
    noticeboard notices;
    noticetarget noticed{notices, picture}; // the picture's way to the surface, notices laid on
    bool noticechanged = false;
    bool capswas = false; // Caps Lock as last told
    std::unique_ptr<screen> pauseimage;
    bool pausedone = false;
    std::unique_ptr<sounddevice> audio;
    std::unique_ptr<gamepads> pads;
    keyrouter keys;
    windowtitle title;
    pausestate pause = pausestate::none;
    bool isclosed = false;
    bool fullscreen = false;
};

windowhost::~windowhost() {
    audio.reset();
    pads.reset();
    surface.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

bool windowhost::open(std::string& error) {
    nameapplication();
    if (!startvideo(error)) return false;
    keys.start(settings.keymap);
    if (!settings.shotkey.empty()) keys.secondshot(keyofname(settings.shotkey));
    fullscreen = settings.fullscreen;
    window = makewindow(settings.scale, fullscreen, error);
    if (!window) return false;
    if (int w = 0, h = 0; settings.scale > 0 && !fullscreen) {
        SDL_GetWindowSize(window, &w, &h);
        if (w < screenwidth * settings.scale)
            tell("scale " + std::to_string(settings.scale) + " does not fit: using " +
                 std::to_string(w / screenwidth));
    }
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") watchxdisplay();
    surface = openwindowtarget(window, error);
    if (!surface) return false;
    takesurface();
    if (surfacestale) {
        error = SDL_GetError();
        return false;
    }
    if (settings.pads) {
        pads = std::make_unique<gamepads>(settings.padmap);
        if (!pads->start()) {
            std::fprintf(stderr, "pixelwall: no game controllers: %s\n", SDL_GetError());
            pads.reset();
        }
    }
    SDL_StartTextInput();
    showcaps();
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
    const windowtitle::state s{pause != pausestate::none, keys.capslock(), !keys.accepts(),
                               pads ? pads->name() : std::string_view()};
    if (const char* t = title.update(SDL_GetTicks64(), s)) SDL_SetWindowTitle(window, t);
}

// The window's surface again, and on it the picture shown, whole: nothing of the old surface
// can be trusted. Stays stale while the window has no surface.
void windowhost::takesurface() {
    surfacestale = !surface->take(window);
    if (surfacestale) return;
    picture.place(fit(settings.scaling, surface->width(), surface->height()), surface->format());
    noticed.over(surface.get(), surface->format());
    noticechanged = false;
    picture.present(picture.shown(), noticed);
}

void windowhost::present(const screen& scr) {
    if (surfacestale) takesurface();
    if (surfacestale) return;
    // What the notices say changed: the whole picture again, the old box gone with it, and
    // the new one laid on.
    if (noticechanged) {
        const placement p = picture.placed();
        picture.place(p, surface->format());
        noticechanged = false;
    }
    picture.present(scr, noticed);
}

// While paused no frame is presented: the notices are shown on their own.
void windowhost::shownotices() {
    if (noticechanged && !surfacestale) present(picture.shown());
}

// Said in the title and over the picture for a few seconds.
void windowhost::tell(std::string text) {
    title.say(text, SDL_GetTicks64() + noticeboard::sayfor_ms);
    if (!settings.notices) return;
    notices.say(std::move(text), SDL_GetTicks64());
    noticechanged = true;
}

// Caps Lock turned on: said over the picture for a few seconds (the title says it while it is
// on), and taken back as soon as it is off.
void windowhost::showcaps() {
    static constexpr std::string_view caps = "Caps Lock is on: the game reads lower-case keys";
    const bool on = keys.capslock();
    if (on == capswas) return;
    capswas = on;
    if (!settings.notices) return;
    if (on)
        notices.say(std::string(caps), SDL_GetTicks64());
    else if (!notices.unsay(caps))
        return;
    noticechanged = true;
}

void windowhost::readnews() {
    if (!audio) return;
    switch (audio->takenews()) {
    case sounddevice::news::lost:
        tell("sound lost: trying again");
        break;
    case sounddevice::news::back:
        tell("sound is back");
        break;
    case sounddevice::news::none:
        break;
    }
}

// A game controller's button: a key for the game, or the window's own as on the keyboard.
void windowhost::onpad(const gamepads::meaning& m) {
    if (m.plugged)
        tell(pads->name().empty() ? "game controller unplugged"
                                  : "game controller: " + pads->name());
    if (m.pause) {
        pause = pause == pausestate::waiting ? pausestate::none : pausestate::asked;
    } else if (m.press && pause == pausestate::waiting) {
        // The button that ends a pause only ends it, as a key does.
        pause = pausestate::none;
    } else if (m.code >= 0) {
        keys.press(static_cast<uint8_t>(m.code));
    }
}

void windowhost::onkey(const SDL_KeyboardEvent& k) {
    switch (keys.keydown(k, pause == pausestate::waiting)) {
    case windowkey::fullscreen:
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        surfacestale = true;
        break;
    case windowkey::screenshot:
        if (settings.savescreen) tell(settings.savescreen(picture.shown()));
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
    if (pads) {
        const gamepads::meaning m = pads->onevent(e);
        if (m.mine) {
            onpad(m);
            return;
        }
    }
    switch (e.type) {
    case SDL_QUIT:
        // SDL's Wayland driver posts a quit when the compositor's connection breaks: that is
        // no player closing the window.
        if (waylandlost(window)) enddisplaylost("the Wayland compositor");
        isclosed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (waylandlost(window)) enddisplaylost("the Wayland compositor");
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
    if (surface && !surfacestale) surface->catchup();
    readnews();
    showcaps();
    const uint64_t now = SDL_GetTicks64();
    if (notices.expire(now)) noticechanged = true;
    // Back held: the game's own quit, as its key.
    if (pads && pads->quitheld(now)) keys.press('q');
    settitle();
}

// Between frames, so that a paused game is whole: nothing moves, the sound device runs dry
// into silence, and the window is still redrawn when it is uncovered or resized. On X not in
// SDL's own wait (see waitforxinput).
void windowhost::waitwhilepaused() {
    if (pause == pausestate::none) return;
    pause = pausestate::waiting;
    if (settings.notices) {
        notices.hold("paused: press a key to go on");
        noticechanged = true;
    }
    settitle();
    while (pause == pausestate::waiting && !isclosed && stopsignal == 0) {
        shownotices();
        SDL_Event e;
        if (!waitforxinput(window, 100) && SDL_WaitEventTimeout(&e, 100)) onevent(e);
        readevents();
        if (surfacestale) takesurface();
    }
    if (settings.notices) {
        notices.release();
        noticechanged = true;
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
