// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowhost.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string_view>

#include "hosts/common/notices.h"
#include "hosts/common/pacer.h"
#include "hosts/common/scaler.h"
#include "hosts/sdl/appid.h"
#include "hosts/sdl/canvas.h"
#include "hosts/sdl/displaylost.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/keymap.h"
#include "hosts/sdl/opensound.h"
#include "hosts/sdl/waylandcanvas.h"
#include "hosts/sdl/xdisplay.h"
#include "hosts/stopsignal.h"
#include "platform/palette.h"

namespace pw {

namespace {

class windowhost final : public gamehost {
  public:
    windowhost(const windowsettings& s, keyboard& k) : settings(s), kbd(k), clock(s.fps) {}
    ~windowhost() override;
    bool open(std::string& error);

    void framedelay(const screen& scr, speaker& spk) override;
    void sweepdelay(const screen& scr, speaker& spk) override;
    void pollevents(bool acceptkeys) override;
    bool closed() const override { return isclosed; }
    const screen* presented() const override { return pausedone ? pauseimage.get() : nullptr; }

  private:
    enum class pausestate { none, asked, waiting };
    enum class titletext { none, message, paused, capslock, replay, keys };

    bool makewindow(std::string& error);
    void onevent(const SDL_Event& e);
    void readevents();
    void keysduringsweep();
    void onkey(const SDL_KeyboardEvent& k);
    bool hostkey(const SDL_KeyboardEvent& k);
    void ontext(const char* text);
    void type(const pccodes& c);
    void waitwhilepaused();
    void settitle();
    void takesurface();
    void present(const screen& scr);
    void tell(std::string text);
    void overlay(const pixeltarget& t, std::size_t& m);
    void refreshnotices();
    void readnews();
    void onpad(const gamepads::meaning& m);
    void waitfor(speaker& spk);

    windowsettings settings;
    keyboard& kbd;
    gameclock clock;
    pacer pace;
    SDL_Window* window = nullptr;
    std::unique_ptr<canvas> paint; // the window's surface, or a renderer where it has none
    bool surfacestale = true;
    scaler scale;
    std::unique_ptr<screen> shown = std::make_unique<screen>(); // what the window shows now
    std::unique_ptr<screen> pauseimage;
    bool pausedone = false;
    changefinder::rects changes{};
    // The changed rectangles, and the notices' box where it goes and where it went.
    std::array<SDL_Rect, changefinder::maxrects + 2> updates{};
    noticeboard notices;
    noticelayout noticeat;
    bool noticechanged = false;
    std::unique_ptr<sounddevice> audio;
    std::unique_ptr<gamepads> pads;
    std::vector<std::pair<SDL_Keycode, uint8_t>> keymap;
    std::string maptext;                   // the key map as the title shows it
    SDL_Keycode shotkey = SDLK_UNKNOWN;    // the second key for PrintScreen's picture
    titletext titlesays = titletext::none; // which of its texts the title shows
    uint64_t titlemessage = 0;             // and for which message
    std::string message; // said in the title and over the picture for a while (tell)
    uint64_t messageuntil = 0;
    bool capslock = false;
    pausestate pause = pausestate::none;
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
    pads.reset();
    paint.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

// The window at the largest whole scale whose frame fits the desktop's usable area. The frame
// (title bar, borders) is known only once a window manager has framed the window, so the
// window opens at scale 1 and grows when it has.
bool windowhost::makewindow(std::string& error) {
    window = SDL_CreateWindow("pixelwall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              screenwidth, screenheight, SDL_WINDOW_RESIZABLE);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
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
    int k = settings.scale == 0 ? fits : settings.scale;
    if (k > fits) {
        std::fprintf(stderr,
                     "pixelwall: --scale %d does not fit the desktop (%dx%d with the window's "
                     "frame): using %d\n",
                     k, area.w, area.h, fits);
        tell("scale " + std::to_string(k) + " does not fit: using " + std::to_string(fits));
        k = fits;
    }
    const int w = screenwidth * k, h = screenheight * k;
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, area.x + left + std::max(0, (area.w - w - framew) / 2),
                          area.y + top + std::max(0, (area.h - h - frameh) / 2));
    if (fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

bool windowhost::open(std::string& error) {
    // The run's own handlers end it after the current frame; SDL's would only post a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface is written by us and sent as changed rectangles; left to itself SDL
    // may put an OpenGL renderer behind it, which on a display without a GPU (software GL)
    // costs many times the whole game.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    nameapplication();
    if (!startvideo(error)) return false;
    for (const auto& [name, code] : settings.keymap) {
        // A key this keyboard's layout does not have is never pressed.
        if (const SDL_Keycode key = keyofname(name); key != SDLK_UNKNOWN)
            keymap.emplace_back(key, code);
        maptext += (maptext.empty() ? "" : " ") + name + "=";
        maptext += code > 32 && code < 127 ? std::string(1, static_cast<char>(code))
                                           : std::to_string(code);
    }
    fullscreen = settings.fullscreen;
    if (!settings.shotkey.empty()) shotkey = keyofname(settings.shotkey);
    if (!makewindow(error)) return false;
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") watchxdisplay();
    paint = opencanvas(window, error);
    if (!paint) return false;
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
    capslock = (SDL_GetModState() & KMOD_CAPS) != 0;
    if (capslock) tell("Caps Lock is on: the game reads lower-case keys");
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

// The title is the window's status line: the game's keys (and the map), or why the game
// waits, or where a screenshot went.
void windowhost::settitle() {
    // Made again only when what it says changes: readevents calls this every frame, and the
    // frame loop allocates nothing.
    const titletext says = !message.empty()            ? titletext::message
                           : pause != pausestate::none ? titletext::paused
                           : capslock                  ? titletext::capslock
                           : !acceptkeys               ? titletext::replay
                                                       : titletext::keys;
    if (says == titlesays && (says != titletext::message || messageuntil == titlemessage)) return;
    titlesays = says;
    titlemessage = messageuntil;
    std::string t = "pixelwall · ";
    switch (says) {
    case titletext::message:
        t += message;
        break;
    case titletext::paused:
        t += "paused: press a key to go on";
        break;
    case titletext::capslock:
        t += "Caps Lock is on: the game reads lower-case keys";
        break;
    case titletext::replay:
        t += "replay · Esc ends it";
        break;
    case titletext::none:
    case titletext::keys:
        t += "j l move · k laser · d a second ball · q quit";
        if (!maptext.empty()) t += " · map " + maptext;
        if (pads && !pads->name().empty()) t += " · pad " + pads->name();
        break;
    }
    SDL_SetWindowTitle(window, t.c_str());
}

void windowhost::takesurface() {
    // Stale until the canvas answers: a window being resized may have no size for a moment.
    surfacestale = !paint->take();
    if (surfacestale) return;
    std::array<uint32_t, 16> rgb{}, colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        rgb[i] = palette[i] & 0xffffff;
        colours[i] = paint->colour((palette[i] >> 16) & 0xff, (palette[i] >> 8) & 0xff,
                                   palette[i] & 0xff);
    }
    const int w = paint->width(), h = paint->height();
    scale.place(settings.scaling == scaling::sharp ? fitsharp(w, h) : fitscreen(w, h), rgb,
                colours, paint->format());
    // Black borders and the whole screen: nothing of the old picture can be trusted.
    const pixeltarget t = paint->begin();
    const uint32_t black = paint->colour(0, 0, 0);
    for (int y = 0; y < t.h; ++y) {
        uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
        for (int x = 0; x < t.w; ++x)
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * t.bytesperpixel, &black,
                        static_cast<std::size_t>(t.bytesperpixel));
    }
    shown->pixels().fill(0);
    scale.draw(shown->pixels(), rect{0, 0, screenwidth, screenheight}, t);
    noticeat = {};
    noticechanged = true;
    std::size_t m = 0;
    overlay(t, m);
    paint->showall();
}

void windowhost::present(const screen& scr) {
    if (surfacestale) takesurface();
    if (surfacestale) return;
    const std::size_t n = changefinder::find(scr.pixels(), shown->pixels(), changes);
    if (n == 0 && !noticechanged) return;
    const pixeltarget t = paint->begin();
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const rect& r = changes[i];
        scale.draw(scr.pixels(), r, t);
        copyrect(scr.pixels(), shown->pixels(), r);
        const rect w = windowrect(r, scale.placed(), t.w, t.h);
        if (!w.empty()) updates[m++] = SDL_Rect{w.x, w.y, w.w, w.h};
    }
    overlay(t, m);
    // Nothing to send when every change lies outside a window smaller than the screen.
    paint->show(updates.data(), static_cast<int>(m));
}

// Said in the title and over the picture for a few seconds.
void windowhost::tell(std::string text) {
    message = text;
    messageuntil = SDL_GetTicks64() + noticeboard::sayfor_ms;
    if (!settings.notices) return;
    notices.say(std::move(text), SDL_GetTicks64());
    noticechanged = true;
}

// The notices over the picture just drawn: after a change of what they say, the game's
// picture again where the old box was and the new box; otherwise the box again where the
// game's changes drew over it. Adds what it drew to the rectangles to send.
void windowhost::overlay(const pixeltarget& t, std::size_t& m) {
    bool draw = false;
    if (noticechanged) {
        noticechanged = false;
        if (!noticeat.box.empty()) {
            const rect under = screenrectunder(noticeat.box, scale.placed());
            scale.draw(shown->pixels(), under, t);
            const rect w = windowrect(under, scale.placed(), t.w, t.h);
            if (!w.empty()) updates[m++] = SDL_Rect{w.x, w.y, w.w, w.h};
        }
        noticeat = laynotices(notices.lines(), scale.placed(), t.w, t.h);
        draw = true;
    } else if (!noticeat.box.empty()) {
        const rect& b = noticeat.box;
        for (std::size_t i = 0; i < m && !draw; ++i) {
            const SDL_Rect& u = updates[i];
            draw = u.x < b.x + b.w && b.x < u.x + u.w && u.y < b.y + b.h && b.y < u.y + u.h;
        }
    }
    if (!draw || noticeat.box.empty()) return;
    drawnotices(notices.lines(), noticeat, t, paint->colour(0xff, 0xff, 0x55),
                paint->colour(0x00, 0x00, 0xaa));
    const rect& b = noticeat.box;
    updates[m++] = SDL_Rect{b.x, b.y, b.w, b.h};
}

// While paused no frame is presented: the notices are drawn on their own.
void windowhost::refreshnotices() {
    if (!noticechanged || surfacestale) return;
    const pixeltarget t = paint->begin();
    std::size_t m = 0;
    overlay(t, m);
    paint->show(updates.data(), static_cast<int>(m));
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

void windowhost::type(const pccodes& c) {
    if (!acceptkeys) return;
    for (uint8_t i = 0; i < c.count; ++i) kbd.type(c.codes[i]);
}

// The keys that are the window's, not the game's: on the PC the Pause and PrintScreen keys
// never reached a program's keyboard reads either.
bool windowhost::hostkey(const SDL_KeyboardEvent& k) {
    const SDL_Keycode sym = k.keysym.sym;
    if (isfullscreentoggle(sym, k.keysym.mod)) {
        if (k.repeat == 0) {
            fullscreen = !fullscreen;
            SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            surfacestale = true;
        }
        return true;
    }
    if (sym == SDLK_PRINTSCREEN || (sym == shotkey && shotkey != SDLK_UNKNOWN)) {
        if (k.repeat == 0 && settings.savescreen) {
            tell(settings.savescreen(*shown));
        }
        return true;
    }
    if (sym == SDLK_PAUSE) {
        if (k.repeat == 0)
            pause = pause == pausestate::waiting ? pausestate::none : pausestate::asked;
        return true;
    }
    // Watching a replay, the keyboard has nothing to say to the game; Esc ends it.
    if (!acceptkeys && sym == SDLK_ESCAPE) {
        isclosed = true;
        return true;
    }
    return false;
}

void windowhost::onkey(const SDL_KeyboardEvent& k) {
    droptext = false;
    const bool caps = (k.keysym.mod & KMOD_CAPS) != 0;
    if (caps && !capslock) tell("Caps Lock is on: the game reads lower-case keys");
    capslock = caps;
    if (hostkey(k)) {
        droptext = true;
        return;
    }
    // The key that ends a pause only ends it, and its character with it.
    if (pause == pausestate::waiting) {
        pause = pausestate::none;
        droptext = true;
        return;
    }
    for (const auto& [sym, code] : keymap)
        if (sym == k.keysym.sym) {
            droptext = true;
            type(pccodes{1, {code, 0}});
            return;
        }
    const pccodes c = keydowncodes(k.keysym.sym, k.keysym.mod);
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

// A game controller's button: a key for the game, or the window's own as on the keyboard.
void windowhost::onpad(const gamepads::meaning& m) {
    if (m.plugged) {
        tell(pads->name().empty() ? "game controller unplugged"
                                  : "game controller: " + pads->name());
        titlesays = titletext::none; // the keys' line names the pad
    }
    if (m.pause) {
        pause = pause == pausestate::waiting ? pausestate::none : pausestate::asked;
    } else if (m.press && pause == pausestate::waiting) {
        // The button that ends a pause only ends it, as a key does.
        pause = pausestate::none;
    } else if (m.code >= 0) {
        type(pccodes{1, {static_cast<uint8_t>(m.code), 0}});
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
        ontext(e.text.text);
        break;
    default:
        break;
    }
}

void windowhost::readevents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) onevent(e);
    if (paint && !surfacestale) paint->catchup();
    readnews();
    const uint64_t now = SDL_GetTicks64();
    // Back held: the game's own quit, as its key.
    if (pads && pads->quitheld(now)) type(pccodes{1, {'q', 0}});
    if (messageuntil != 0 && now >= messageuntil) {
        message.clear();
        messageuntil = 0;
    }
    if (notices.expire(now)) noticechanged = true;
    settitle();
}

// The PC's keyboard kept filling its buffer during the win sweep's busy delays: the keys
// typed then are read after the sweep, as any others.
void windowhost::keysduringsweep() {
    readevents();
}

// Between frames, so that a paused game is whole: nothing moves, the sound device runs dry
// into silence, and the window is still redrawn when it is uncovered or resized.
void windowhost::waitwhilepaused() {
    if (pause == pausestate::none) return;
    pause = pausestate::waiting;
    if (settings.notices) {
        notices.hold("paused: press a key to go on");
        noticechanged = true;
    }
    settitle();
    while (pause == pausestate::waiting && !isclosed && stopsignal == 0) {
        refreshnotices();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100)) onevent(e);
        readevents();
        if (surfacestale) takesurface();
    }
    notices.release();
    noticechanged = true;
    pace.resume(clock.ns());
    settitle();
}

void windowhost::pollevents(bool accept) {
    acceptkeys = accept;
    readevents();
    waitwhilepaused();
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
    keysduringsweep();
    if (!isclosed) present(scr);
    clock.sweepstep();
    waitfor(spk);
}

} // namespace

std::unique_ptr<gamehost> openwindow(const windowsettings& settings, keyboard& kbd,
                                     std::string& error) {
    auto h = std::make_unique<windowhost>(settings, kbd);
    if (!h->open(error)) return nullptr;
    return h;
}

} // namespace pw
