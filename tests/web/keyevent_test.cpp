// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "hosts/pccodesof.h"
#include "hosts/web/keyevent.h"

namespace pw {
namespace {

using test::none;
using test::one;
using test::two;

// Checks the way from a browser's key event to the codes the game gets. ev builds an event from
// the key's name, its place on the keyboard and a mask of these bits; webkeycodes turns it into
// codes that are compared with a table. The second test sends the same kind of event through
// webkeystroke to see which ones isfullscreentoggle accepts.
enum : int { shift = 1, ctrl = 2, alt = 4, altgr = 8 };

// The flags go in the order shift, ctrl, alt, altgr: alt | shift is 5, which sets the first and
// the third.
keyevent ev(const char* key, const char* code, int mods = 0) {
    return keyevent{
        key, code, (mods & shift) != 0, (mods & ctrl) != 0, (mods & alt) != 0, (mods & altgr) != 0};
}

// What the browser reports for a key, and what the window gives the game for the same key:
// the same codes, whichever way the key is named.
TEST(WebKeys, GiveTheCodesTheWindowGives) {
    struct row {
        keyevent e;
        pccodes want;
        const char* what;
    };
    // Rows sharing a key or a place show which of the two decides. Numpad8 gives '8' or the cursor
    // code 72 depending on the key's name. With Ctrl, a letter gives its number in the alphabet:
    // "a" at KeyQ is 1, not 17, but "ф" has no such number, so KeyA supplies it. With Alt, Digit1
    // gives 120 whether the key reads "1" or "!".
    const row table[] = {
        {ev("j", "KeyJ"), one('j'), "a letter types itself"},
        {ev("J", "KeyJ", shift), one('J'), "with Shift, the capital"},
        {ev(" ", "Space"), one(32), "the space bar"},
        {ev("!", "Digit1", shift), one('!'), "a shifted digit types its sign"},
        {ev("8", "Numpad8"), one('8'), "the keypad with Num Lock types digits"},
        {ev("ArrowUp", "Numpad8"), two(72), "and without it, the cursor keys"},
        {ev("é", "Digit2"), one(130), "a French key types its accented letter"},
        {ev("€", "KeyE", altgr), none(), "the PC had no euro"},
        {ev("@", "KeyQ", altgr), one('@'), "AltGr types characters"},
        {ev("Enter", "Enter"), one(13), "Enter"},
        {ev("Enter", "NumpadEnter"), one(13), "the keypad's Enter"},
        {ev("Escape", "Escape"), one(27), "Esc"},
        {ev("Backspace", "Backspace"), one(8), "Backspace"},
        {ev("Tab", "Tab"), one(9), "Tab"},
        {ev("Tab", "Tab", shift), two(15), "Shift+Tab"},
        {ev("a", "KeyA", ctrl), one(1), "Ctrl+A"},
        {ev("z", "KeyZ", ctrl), one(26), "Ctrl+Z"},
        {ev("a", "KeyQ", ctrl), one(1), "Ctrl+A on a French keyboard, by the layout's letter"},
        {ev("ф", "KeyA", ctrl), one(1), "Ctrl with a Cyrillic letter, by the key's place"},
        {ev("[", "BracketLeft", ctrl), none(), "Ctrl with no letter types nothing"},
        {ev("x", "KeyX", alt), two(45), "Alt+X"},
        {ev("1", "Digit1", alt), two(120), "Alt+1"},
        {ev("!", "Digit1", alt | shift), two(120), "Alt+Shift+1 is still Alt+1"},
        {ev("0", "Digit0", alt), two(129), "Alt+0"},
        {ev("ArrowLeft", "ArrowLeft"), two(75), "left"},
        {ev("ArrowRight", "ArrowRight", ctrl), two(116), "Ctrl+right"},
        {ev("Home", "Home"), two(71), "Home"},
        {ev("Delete", "Delete"), two(83), "Delete"},
        {ev("PageDown", "PageDown"), two(81), "Page Down"},
        {ev("F1", "F1"), two(59), "F1"},
        {ev("F10", "F10", shift), two(93), "Shift+F10"},
        {ev("F12", "F12"), two(134), "F12"},
        {ev("F13", "F13"), none(), "the PC had no F13"},
        {ev("Shift", "ShiftLeft", shift), none(), "a modifier alone"},
        {ev("Dead", "BracketLeft"), none(), "a dead key, before its character comes"},
        {ev("Unidentified", ""), none(), "a key the browser cannot name"},
        {ev("F", "KeyF", shift), one('F'), "a capital F is no function key"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the text names the row that failed.
    for (const row& r : table) EXPECT_EQ(webkeycodes(r.e), r.want) << r.what;
}

TEST(WebKeys, AltEnterSwitchesFullScreenAndGoesNowhereElse) {
    EXPECT_TRUE(isfullscreentoggle(webkeystroke(ev("Enter", "Enter", alt))));
    // The keypad's Enter and AltGr count as well as the main Enter and Alt.
    EXPECT_TRUE(isfullscreentoggle(webkeystroke(ev("Enter", "NumpadEnter", altgr))));
    // Neither half is enough alone: Enter without Alt and Alt with another key are both refused.
    EXPECT_FALSE(isfullscreentoggle(webkeystroke(ev("Enter", "Enter"))));
    EXPECT_FALSE(isfullscreentoggle(webkeystroke(ev("e", "KeyE", alt))));
}

} // namespace
} // namespace pw
