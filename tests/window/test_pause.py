# SPDX-License-Identifier: MIT
"""Pause, losing focus and being minimised stop the game between frames: the picture stands
still, no frame runs (the trace counts them), and the key that ends the pause never reaches
the game. --autopause off keeps the game running without focus. A replay pauses the same way,
and Esc ends it."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, launch, play, tempfolder  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()
fps = 20
demo = os.path.join(tmp, "long.demo")
with open(demo, "w") as f:
    f.write("pixelwall-demo 1\nseed 9\nkey 1 'l'\nend 100000\n")


def moves(x, w, before):
    """Whether the picture changes within a few seconds (a busy machine may be slow)."""
    deadline = time.monotonic() + 4
    while time.monotonic() < deadline:
        time.sleep(0.25)
        if x.capture(w) != before:
            return True
    return False


def pausekey(x, w, other):
    x.typekeys(w, "Pause")


def focusother(x, w, other):
    other()


def minimise(x, w, other):
    x.xdotool("windowminimize", "--sync", str(w))


# name, options, how the pause comes, whether the game pauses
cases = [
    ("Pause key", [], pausekey, True),
    ("focus lost", [], focusother, True),
    ("minimised", [], minimise, True),
    ("focus lost, --autopause off", ["--autopause", "off"], focusother, False),
    ("replay, Pause key", ["--replay", demo], pausekey, True),
]

with Xvfb(1600, 1200, wm=True) as x:
    for name, args, pause, pauses in cases:
        seed = [] if "--replay" in args else ["--seed", "5"]
        started = time.monotonic()
        with play(x, binary, *seed, "--fps", str(fps), "--mute", "--no-config", "--scale", "1",
                  *args, trace=True) as game:
            w = game.window
            others = []

            def other():
                # A second window to take the focus: another game, which does not pause.
                others.append(launch(binary, "--no-config", "--mute", "--autopause",
                                     "off", "--scale", "1", env=x.env()))
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline:
                    ids = x.xdotool("search", "--name", "^pixelwall").stdout.split()
                    fresh = [int(i) for i in ids if int(i) != w]
                    if fresh:
                        # Aside, so that it covers nothing of the first.
                        x.xdotool("windowmove", "--sync", str(fresh[0]), "1150", "0")
                        x.xdotool("windowactivate", "--sync", str(fresh[0]))
                        return fresh[0]
                    time.sleep(0.05)
                raise RuntimeError("no second window")

            time.sleep(1.0)
            pause(x, w, other)
            title = x.waitfortitle(w, "paused", timeout=3 if pauses else 1)
            check(("paused" in title) == pauses, f"{name}: title '{title}'")
            pausedat = time.monotonic()
            if pause is not minimise:
                # The other window may still be settling on the screen when the title changes.
                time.sleep(0.3)
                still = x.capture(w)
                if pauses:
                    time.sleep(1.0)
                    check(x.capture(w) == still, f"{name}: the picture moved while paused")
                else:
                    check(moves(x, w, still), f"{name}: the picture stood still")
            time.sleep(max(0.0, 2.0 - (time.monotonic() - pausedat)))
            for o in others:
                o.terminate()
                o.wait(10)
            if pause is not pausekey:
                x.xdotool("windowactivate", "--sync", str(w))
                time.sleep(0.3)
            x.typekeys(w, "l")  # ends the pause
            check("paused" not in x.waitfortitle(w, "·", timeout=2) or not pauses,
                  f"{name}: still paused after a key")
            time.sleep(0.3)
            title = x.title(w)
            check("paused" not in title, f"{name}: still paused: '{title}'")
            check(moves(x, w, x.capture(w)), f"{name}: the game did not go on after the pause")
            if "--replay" in args:
                x.typekeys(w, "Escape")
            else:
                game.close()
            check(game.wait(10) == 0, f"{name}: the run did not end well")
        elapsed = time.monotonic() - started
        frames = game.frames()
        keys = {f["keypress"] for f in frames}
        if pauses:
            # About two seconds without a frame; the machine may be slow, never fast.
            check(len(frames) <= fps * (elapsed - 1.5), f"{name}: {len(frames)} frames ran in "
                  f"{elapsed:.1f} s with 2 s paused")
            if "--replay" not in args:
                check(ord("l") not in keys, f"{name}: the key that ended the pause was read")
        else:
            check(ord("l") in keys, f"{name}: the l did not reach the game")
        print(f"ok: {name}: {len(frames)} frames in {elapsed:.1f} s, keys {sorted(keys)}")
