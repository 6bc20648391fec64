// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "hosts/pccodesof.h"
#include "hosts/sdl/keyrouter.h"
#include "hosts/sdl/sdlkeys.h"

namespace pw {
namespace {

using test::none;
using test::one;
using test::two;

// Each row runs one key and its modifiers through keydowncodes and compares the result with a
// fixed answer. The codes depend on both: F1 gives 59 alone, 84 with Shift, 94 with Ctrl and 104
// with Alt, each after a 0.
TEST(KeyDown, GivesWhatGetchGaveOnThePc) {
    struct row {
        SDL_Keycode sym;
        // A mask of SDL modifier bits in which left and right are separate. The side matters for
        // Alt: q with the left one gives 0 and 16, with the right one nothing.
        uint16_t mod;
        pccodes want;
    };
    // Ctrl with a letter gives its place in the alphabet, so a is 1, q is 17 and z is 26, and
    // Shift held as well does not change that. With Alt the digit 0 follows 9, so 1 gives 120 and
    // 0 gives 129.
    const row table[] = {
        // Printable keys give nothing here: their character comes as text.
        {SDLK_q, KMOD_NONE, none()},
        {SDLK_l, KMOD_LSHIFT, none()},
        {SDLK_SPACE, KMOD_NONE, none()},
        {SDLK_5, KMOD_NONE, none()},
        {SDLK_KP_5, KMOD_NUM, none()},
        {SDLK_LSHIFT, KMOD_LSHIFT, none()},
        // Keys with a control code.
        {SDLK_RETURN, KMOD_NONE, one(13)},
        {SDLK_KP_ENTER, KMOD_NONE, one(13)},
        {SDLK_ESCAPE, KMOD_NONE, one(27)},
        {SDLK_BACKSPACE, KMOD_NONE, one(8)},
        {SDLK_TAB, KMOD_NONE, one(9)},
        {SDLK_TAB, KMOD_LSHIFT, two(15)},
        {SDLK_a, KMOD_LCTRL, one(1)},
        {SDLK_q, KMOD_RCTRL, one(17)},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, one(26)},
        // Keys without a character: 0, then the scan code.
        {SDLK_LEFT, KMOD_NONE, two(75)},
        {SDLK_RIGHT, KMOD_NONE, two(77)},
        {SDLK_UP, KMOD_NONE, two(72)},
        {SDLK_DOWN, KMOD_NONE, two(80)},
        {SDLK_HOME, KMOD_NONE, two(71)},
        {SDLK_END, KMOD_NONE, two(79)},
        {SDLK_PAGEUP, KMOD_NONE, two(73)},
        {SDLK_PAGEDOWN, KMOD_NONE, two(81)},
        {SDLK_INSERT, KMOD_NONE, two(82)},
        {SDLK_DELETE, KMOD_NONE, two(83)},
        {SDLK_LEFT, KMOD_LCTRL, two(115)},
        {SDLK_RIGHT, KMOD_RCTRL, two(116)},
        {SDLK_KP_4, KMOD_NONE, two(75)}, // Num Lock off: the keypad is the cursor block
        {SDLK_KP_PERIOD, KMOD_NONE, two(83)},
        {SDLK_F1, KMOD_NONE, two(59)},
        {SDLK_F10, KMOD_NONE, two(68)},
        {SDLK_F11, KMOD_NONE, two(133)},
        {SDLK_F12, KMOD_NONE, two(134)},
        {SDLK_F1, KMOD_LSHIFT, two(84)},
        {SDLK_F1, KMOD_LCTRL, two(94)},
        {SDLK_F1, KMOD_LALT, two(104)},
        {SDLK_F12, KMOD_LALT, two(140)},
        {SDLK_a, KMOD_LALT, two(30)},
        {SDLK_q, KMOD_LALT, two(16)},
        {SDLK_l, KMOD_LALT, two(38)},
        {SDLK_m, KMOD_LALT, two(50)},
        {SDLK_z, KMOD_LALT, two(44)},
        {SDLK_1, KMOD_LALT, two(120)},
        {SDLK_0, KMOD_LALT, two(129)},
        // AltGr types characters on most layouts: they come as text.
        {SDLK_q, KMOD_RALT, none()},
    };
    for (const row& r : table) {
        const pccodes got = keydowncodes(r.sym, r.mod);
        // EXPECT lets the remaining rows run after a mismatch; the key and modifiers print as
        // numbers and tell which row failed.
        EXPECT_EQ(got.count, r.want.count) << "key " << r.sym << " mod " << r.mod;
        EXPECT_EQ(got.codes, r.want.codes) << "key " << r.sym << " mod " << r.mod;
    }
}

// PrintScreen by whichever name the video driver gives it; the key under it is no picture.
TEST(KeyDown, PrintScreenWhateverTheDriverCallsIt) {
    struct pcase {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        bool shot;
    };
    // clang-format off
    const pcase cases[] = {
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, true}, // X, Wayland
        {SDL_SCANCODE_SYSREQ, SDLK_SYSREQ, true},           // the console's evdev table
        {SDL_SCANCODE_SYSREQ, SDLK_UNKNOWN, true},          // a layout with no key for it
        {SDL_SCANCODE_PRINTSCREEN, SDLK_UNKNOWN, true},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, false},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false},
    };
    // clang-format on
    keyboard kbd;
    keyrouter router(kbd);
    for (const pcase& c : cases) {
        SDL_KeyboardEvent e{};
        e.type = SDL_KEYDOWN;
        e.keysym.scancode = c.scancode;
        e.keysym.sym = c.sym;
        EXPECT_EQ(isprintscreen(e.keysym), c.shot) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(router.keydown(e, false) == windowkey::screenshot, c.shot)
            << SDL_GetScancodeName(c.scancode);
        EXPECT_FALSE(kbd.kbhit()) << "the picture's key reaches the game";
    }
    // A repeat of a held PrintScreen saves nothing more.
    SDL_KeyboardEvent held{};
    held.keysym.scancode = SDL_SCANCODE_SYSREQ;
    held.keysym.sym = SDLK_SYSREQ;
    held.repeat = 1;
    EXPECT_EQ(router.keydown(held, false), windowkey::none);
}

// Either Alt counts here, unlike in the table above, and so does the keypad's Enter.
TEST(KeyDown, AltEnterBelongsToTheHost) {
    EXPECT_TRUE(isfullscreentoggle(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(isfullscreentoggle(SDLK_RETURN, KMOD_RALT));
    EXPECT_TRUE(isfullscreentoggle(SDLK_KP_ENTER, KMOD_LALT));
    // Enter without Alt must stay a key for the game, where it types 13.
    EXPECT_FALSE(isfullscreentoggle(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(isfullscreentoggle(SDLK_RETURN, KMOD_LCTRL));
    // Alt alone is not enough: with a it is the game's key, 0 then 30.
    EXPECT_FALSE(isfullscreentoggle(SDLK_a, KMOD_LALT));
}

} // namespace
} // namespace pw
