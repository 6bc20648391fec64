# SPDX-License-Identifier: MIT
"""The window opens at the largest whole scale at which it fits the desktop's usable area with
its frame (title bar, borders); a --scale that cannot fit is reduced, with one line saying so
and naming where it was given (the option, or the settings file's line); and the window can
still be resized."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, play  # noqa: E402

binary = sys.argv[1]
folder = tempfile.TemporaryDirectory()
settings = os.path.join(folder.name, "pixelwall.conf")
with open(settings, "w") as f:
    f.write("# too large for the screen\nscale = 2\n")

# screen, a bottom panel's height, options, the scale expected, what the one line says when
# the scale was reduced (None: nothing is said)
cases = [
    ((1400, 1100), 0, [], 2, None),
    ((1400, 980), 0, [], 1, None),        # 960 rows fit, but not with the title bar
    ((1400, 1100), 120, [], 1, None),     # the panel leaves 980
    ((1400, 980), 0, ["--scale", "2"], 1, "--scale 2 does not fit"),
    ((1920, 1080), 40, ["--scale", "3"], 2, "--scale 3 does not fit"),
    ((1400, 980), 0, ["--config", settings], 1, f"{settings}:2: scale 2 does not fit"),
    ((2560, 1440), 0, [], 2, None),
    ((2560, 1440), 0, ["--scale", "1"], 1, None),
]

for screen, panel, args, scale, reduced in cases:
    with Xvfb(*screen, wm=True) as x:
        keep = x.panel(panel) if panel else None
        config = [] if "--config" in args else ["--no-config"]
        with play(x, binary, "--seed", "1", "--mute", *config, *args, stderr=True) as game:
            w = game.window
            time.sleep(0.5)
            left, top, width, height = x.geometry(w)
            fl, fr, ft, fb = x.numbers("-id", str(w), "_NET_FRAME_EXTENTS")
            ax, ay, aw, ah = x.numbers("-root", "_NET_WORKAREA")[:4]
            name = f"{screen} panel {panel} {args or 'default'}"
            check((width, height) == (640 * scale, 480 * scale),
                  f"{name}: window {width}x{height}, not scale {scale}")
            check(ft > 0, f"{name}: no frame from the window manager")
            check(left - fl >= ax and top - ft >= ay and left + width + fr <= ax + aw and
                  top + height + fb <= ay + ah,
                  f"{name}: frame {left - fl},{top - ft} {width + fl + fr}x{height + ft + fb} "
                  f"outside the usable {ax},{ay} {aw}x{ah}")
            # Still resizable.
            x.xdotool("windowsize", "--sync", str(w), "900", "700")
            time.sleep(0.3)
            check(x.geometry(w)[2:] == (900, 700), f"{name}: cannot be resized")
            game.close()
            err = game.proc.communicate(timeout=10)[1]
            check(game.proc.returncode == 0, f"{name}: the run did not end well")
        lines = err.splitlines()
        if reduced:
            check(len(lines) == 1 and lines[0].startswith(f"pixelwall: {reduced} the desktop")
                  and lines[0].endswith(f"using {scale}"), f"{name}: said {lines}")
        else:
            check(lines == [], f"{name}: said {lines}")
        print(f"ok: {name}: scale {scale}, frame {fl},{fr},{ft},{fb} in {aw}x{ah}")
