// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowhost.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>

#include "hosts/common/notices.h"
#include "hosts/endrun.h"
#include "hosts/sdl/appid.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/keyrouter.h"
#include "hosts/sdl/pausing.h"
#include "hosts/sdl/sdlkeys.h"
#include "hosts/sdl/videostart.h"
#include "hosts/sdl/windowchange.h"
#include "hosts/sdl/windowpicture.h"
#include "hosts/sdl/windowsound.h"
#include "hosts/sdl/windowtime.h"
#include "hosts/sdl/windowtitle.h"
#include "hosts/sdl/xdisplay.h"
#include "hosts/sdl/xinputwait.h"

namespace pw {

namespace {

// Runs the game in an SDL window. openwindow hands the host out only after open has succeeded, so
// the other calls can count on a window. Events go from readevents to onevent, which offers them
// to the game controllers first, then to the keyboard, then to the window's own changes; act
// carries out what the window keeps for itself. pollevents also waits out a pause, while
// framedelay and sweepdelay present the screen and let the game's time pass. Closing only sets
// isclosed: from then on nothing is presented and the waits are cut short, as they are for a stop
// signal.
class windowhost final : public gamehost {
  public:
    windowhost(const windowsettings& s, keyboard& k)
        : settings(s), time(s.fps), picture(s.scaling, s.palette, s.notices), keys(k),
          title(s.keymap) {}
    ~windowhost() override;
    bool open(std::string& error);

    void framedelay(const screen& scr, speaker& spk) override;
    void sweepdelay(const screen& scr, speaker& spk) override;
    void pollevents(bool acceptkeys) override;
    bool closed() const override { return isclosed; }
    // Null until framedelay has copied a first frame, and throughout when keepimage is off.
    const screen* presented() const override { return pausedone ? pauseimage.get() : nullptr; }

  private:
    void onevent(const SDL_Event& e);
    void act(windowkey k);
    void readevents();
    void waitwhilepaused();
    void settitle();
    void tell(std::string text);
    void readnews();
    void onpad(const gamepads::meaning& m);

    windowsettings settings;
    windowtime time;
    SDL_Window* window = nullptr;
    windowpicture picture;
    std::unique_ptr<screen> pauseimage;
    bool pausedone = false;
    std::unique_ptr<sounddevice> audio;
    std::unique_ptr<gamepads> pads;
    keyrouter keys;
    windowtitle title;
    pausing pause;
    bool isclosed = false;
    bool fullscreen = false;
};

// The order matters: members would otherwise be destroyed only after this body, when SDL_Quit has
// already run. So the sound, the controllers and the picture's target go first, then the window,
// then SDL. It also runs after an open that failed halfway, hence the test of window.
windowhost::~windowhost() {
    audio.reset();
    pads.reset();
    picture.close();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

bool windowhost::open(std::string& error) {
    nameapplication();
    if (!startvideo(error)) return false;
    keys.start(settings.keymap);
    // Looked up only after startvideo, since a name's key depends on the layout, which needs SDL's
    // video.
    if (!settings.shotkey.empty()) keys.secondshot(keyofname(settings.shotkey));
    fullscreen = settings.fullscreen;
    std::string reduced;
    window = opensizedwindow(settings, reduced, error);
    if (!window) return false;
    // The picture has no target yet: the notice is kept and laid on when picture.open first draws.
    if (!reduced.empty()) tell(reduced);
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") watchxdisplay();
    if (!picture.open(window, error)) return false;
    if (settings.pads) pads = startgamepads(settings.padmap);
    SDL_StartTextInput();
    picture.capslock(keys.capslock(), SDL_GetTicks64());
    settitle();
    if (settings.keepimage) pauseimage = std::make_unique<screen>();

    if (!settings.mute) audio = openwindowsound(settings.volume);
    time.start();
    return true;
}

void windowhost::settitle() {
    const windowtitle::state s{pause.paused(), keys.capslock(), !keys.accepts(),
                               pads ? pads->name() : std::string_view()};
    if (const char* t = title.update(SDL_GetTicks64(), s)) SDL_SetWindowTitle(window, t);
}

// Said in the title and over the picture for a few seconds.
void windowhost::tell(std::string text) {
    // The title gets a copy before the text is moved into the picture. It is given the time the
    // message ends, the picture the time it starts.
    title.say(text, SDL_GetTicks64() + noticeboard::sayfor_ms);
    picture.say(std::move(text), SDL_GetTicks64());
}

void windowhost::readnews() {
    if (const char* news = audio ? newsnotice(audio->takenews()) : nullptr) tell(news);
}

// A game controller's button: a key for the game, or the window's own as on the keyboard.
void windowhost::onpad(const gamepads::meaning& m) {
    if (m.plugged)
        tell(pads->name().empty() ? "game controller unplugged"
                                  : "game controller: " + pads->name());
    if (m.pause)
        act(windowkey::pause);
    else if (m.press && pause.waiting()) // ends the pause, and only that, as a key does
        act(windowkey::resume);
    else if (m.code >= 0)
        keys.press(static_cast<uint8_t>(m.code));
}

void windowhost::act(windowkey k) {
    switch (k) {
    case windowkey::fullscreen:
        if (wholescreenonly()) break; // nothing but the whole screen to go back to
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // The next present, or keepshown in a pause, takes the window's pixels again at the new
        // size.
        picture.stale();
        break;
    case windowkey::screenshot:
        if (settings.savescreen) tell(settings.savescreen(picture.shown()));
        break;
    case windowkey::pause:
        pause.toggle();
        break;
    case windowkey::resume:
        pause.resume();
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
    case SDL_KEYDOWN:
        act(keys.keydown(e.key, pause.waiting()));
        return;
    case SDL_TEXTINPUT:
        keys.text(e.text.text);
        return;
    default:
        break;
    }
    switch (windowchangeof(e, window)) {
    case windowchange::closed:
        isclosed = true;
        break;
    case windowchange::focuslost:
        // Only asks: the wait itself starts in waitwhilepaused, once the queue has been read.
        if (settings.autopause) pause.ask();
        break;
    case windowchange::repaint:
        picture.stale();
        break;
    case windowchange::none:
        break;
    }
}

void windowhost::readevents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) onevent(e);
    picture.catchup();
    readnews();
    const uint64_t now = SDL_GetTicks64();
    picture.capslock(keys.capslock(), now);
    picture.expire(now);
    // Back held: the game's own quit, as its key.
    if (pads && pads->quitheld(now)) keys.press('q');
    // Last, so that the title reflects the keys, controllers and messages just handled.
    settitle();
}

// Between frames, so that a paused game is whole: nothing moves, the sound device runs dry
// into silence, and the window is still redrawn when it is uncovered or resized. On X not in
// SDL's own wait (see waitforxinput).
void windowhost::waitwhilepaused() {
    if (!pause.begin()) return;
    picture.hold("paused: press a key to go on");
    settitle();
    // A closed window or a stop signal ends the wait too, or the run could not finish while
    // paused.
    while (pause.waiting() && !isclosed && stopsignal == 0) {
        picture.keepshown();
        SDL_Event e;
        // SDL_WaitEventTimeout takes the event off the queue, so it is handled here; readevents
        // would not see it again. The 100 ms limit brings the loop round to look at stopsignal and
        // redraw even when no event comes.
        if (!waitforxinput(window, 100) && SDL_WaitEventTimeout(&e, 100)) onevent(e);
        readevents();
    }
    picture.release();
    // Sets the pace back to the game's own clock: after a minute's pause at 5 s, play goes on from
    // 5 s instead of rushing through a minute of frames.
    time.resume();
    settitle();
}

void windowhost::pollevents(bool accept) {
    // Set before the events are read, so that it holds for the keys in this very batch.
    keys.accept(accept);
    readevents();
    waitwhilepaused();
}

void windowhost::framedelay(const screen& scr, speaker& spk) {
    if (!isclosed) picture.present(scr);
    if (pauseimage) {
        // Copied every frame, as a pause can follow any of them; the screen was allocated once in
        // open.
        pauseimage->pixels() = scr.pixels();
        pausedone = true;
    }
    time.frame(spk, audio.get(), isclosed || stopsignal != 0);
}

// The PC's keyboard kept filling its buffer during the win sweep's busy delays: the keys
// typed then are read after the sweep, as any others.
void windowhost::sweepdelay(const screen& scr, speaker& spk) {
    // No waitwhilepaused here: a pause asked for during the sweep begins at the next pollevents.
    readevents();
    if (!isclosed) picture.present(scr);
    time.sweepstep(spk, audio.get(), isclosed || stopsignal != 0);
}

} // namespace

std::unique_ptr<gamehost> openwindow(const windowsettings& settings, keyboard& kbd,
                                     std::string& error) {
    auto h = std::make_unique<windowhost>(settings, kbd);
    // On failure h is destroyed on return, which closes whatever open had started.
    if (!h->open(error)) return nullptr;
    return h;
}

} // namespace pw
