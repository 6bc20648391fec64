// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowpicture.h"

#include <SDL.h>

#include <string_view>

#include "hosts/sdl/opentarget.h"

namespace pw {

bool windowpicture::open(SDL_Window* w, std::string& error) {
    window = w;
    target = openwindowtarget(window, error);
    if (!target) return false;
    take();
    if (isstale) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

// The window's pixels again, and on them the picture shown, whole: nothing of the old pixels
// can be trusted. Stays stale while the window has none.
void windowpicture::take() {
    isstale = !target->take(window);
    if (isstale) return;
    picture.place(fit(fitting, target->width(), target->height()), target->format());
    noticed.over(target.get(), target->format());
    noticechanged = false;
    picture.present(picture.shown(), noticed);
}

void windowpicture::present(const screen& scr) {
    if (isstale) take();
    if (isstale) return;
    // What the notices say changed: the whole picture again, the old box gone with it, and
    // the new one laid on.
    if (noticechanged) {
        const placement p = picture.placed();
        picture.place(p, target->format());
        noticechanged = false;
    }
    picture.present(scr, noticed);
}

void windowpicture::keepshown() {
    if (isstale || noticechanged) present(picture.shown());
}

void windowpicture::say(std::string text, uint64_t now_ms) {
    if (!withnotices) return;
    notices.say(std::move(text), now_ms);
    noticechanged = true;
}

void windowpicture::hold(std::string text) {
    if (!withnotices) return;
    notices.hold(std::move(text));
    noticechanged = true;
}

void windowpicture::release() {
    if (!withnotices) return;
    notices.release();
    noticechanged = true;
}

// Said for a few seconds when it goes on (the title says it while it is on), and taken back
// as soon as it is off.
void windowpicture::capslock(bool on, uint64_t now_ms) {
    static constexpr std::string_view caps = "Caps Lock is on: the game reads lower-case keys";
    if (on == capswas) return;
    capswas = on;
    if (!withnotices) return;
    if (on)
        notices.say(std::string(caps), now_ms);
    else if (!notices.unsay(caps))
        return;
    noticechanged = true;
}

void windowpicture::expire(uint64_t now_ms) {
    if (notices.expire(now_ms)) noticechanged = true;
}

} // namespace pw
