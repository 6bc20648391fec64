// SPDX-License-Identifier: MIT
#include "game/game.h"

namespace pw {

// keypress keeps its value from frame to frame until a new key comes, which is what keeps the
// paddle moving after one press of j or l.
void readkey(gamestate& g, platform& pf) {
    if (pf.kbd.kbhit() == 0) return;
    g.keypress = static_cast<uint8_t>(pf.kbd.getch() & 0xff);
    if (g.keypress == 'j' || g.keypress == 'l') g.keybuf = g.keypress;
}

} // namespace pw
