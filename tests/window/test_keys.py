# SPDX-License-Identifier: MIT
"""Keys typed into the window reach the game as the PC's getch gave them, one per frame; with
a key map, the mapped keys type their codes instead and every other key is as it was."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, play  # noqa: E402

binary = sys.argv[1]

# options, keys typed, the codes read (a change of keypress from frame to frame), the title
cases = [
    # l; Left (0, 75); Shift+a (65, upper case acts as any other key); Ctrl+a (1); F12 (0, 134);
    # Alt+Return is the host's and does not reach the game.
    ([], ("l", "Left", "shift+a", "alt+Return", "alt+Return", "ctrl+a", "F12"),
     [0, ord("l"), 0, 75, 65, 1, 0, 134], "j l move · k laser · d a second ball · q quit"),
    ([], ("l", "Left", "space", "Right", "Up", "shift+a"),
     [0, ord("l"), 0, 75, 32, 0, 77, 0, 72, 65], "q quit"),
    # (A k does not show: the game puts the paddle's direction back in the frame that reads it.)
    (["--map", "Left=j,Right=l,Space=x,Up=y"], ("l", "Left", "space", "Right", "Up", "shift+a"),
     [0, ord("l"), ord("j"), ord("x"), ord("l"), ord("y"), 65],
     "q quit · map Left=j Right=l Space=x Up=y"),
    (["--map", "arrows"], ("Left", "Right", "Down", "x"),
     [0, ord("j"), ord("l"), 0, 80, ord("x")], "map Left=j Right=l Up=k Space=k"),
    (["--map", "x=032,F1=q"], ("x", "l"), [0, 32, ord("l")], "map x=32 F1=q"),
]

with Xvfb() as x:
    for args, keys, want, title in cases:
        with play(x, binary, "--seed", "5", "--frames", "100000", "--scale", "1", "--mute",
                  "--no-config", *args, trace=True) as game:
            w = game.window
            time.sleep(0.3)
            shown = x.title(w)
            check(title in shown, f"{args}: title '{shown}'")
            for key in keys:
                x.typekeys(w, key)
                time.sleep(0.15)
            time.sleep(0.3)
            game.close()
            check(game.wait(10) == 0, "the run did not end well")

        read = game.keysread()
        check(read == want, f"{args}: keys read: {read}, not {want}")
        print(f"ok: {args or 'no map'}: keys read", read)

# Caps Lock on: the title says why the keys do nothing; off again: the keys as before.
with Xvfb() as x:
    with play(x, binary, "--seed", "5", "--scale", "1", "--mute", "--no-config") as game:
        w = game.window
        time.sleep(0.3)
        x.typekeys(w, "Caps_Lock")
        on = x.waitfortitle(w, "Caps Lock")
        check("Caps Lock is on: the game reads lower-case keys" in on,
              f"title with Caps Lock: {on}")
        x.typekeys(w, "Caps_Lock")
        time.sleep(0.3)
        off = x.title(w)
        check("Caps Lock" not in off and "q quit" in off, f"title without Caps Lock: {off}")
        game.close()
        check(game.wait(10) == 0, "the run did not end well")
    print("ok: Caps Lock in the title")
