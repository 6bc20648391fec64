# SPDX-License-Identifier: MIT
"""A paused window that is resized keeps its picture: the frame it stood still on is drawn
again at the new size (exactly doubled at twice the screen's size, sharp at any other), and
PrintScreen then saves that frame, not a blank screen."""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import expected, readpng  # noqa: E402
from pixelwalltest.run import check, play, tempfolder  # noqa: E402

binary = sys.argv[1]
pictures = tempfolder()

with Xvfb(1600, 1200, wm=True) as x:
    # The notices off: the picture alone (test_notices.py looks at them).
    with play(x, binary, "--seed", "5", "--fps", "20", "--mute", "--no-config", "--notices", "off",
              "--scale", "1", env=x.env(XDG_PICTURES_DIR=pictures)) as game:
        w = game.window
        time.sleep(1.0)
        x.typekeys(w, "Pause")
        check("paused" in x.waitfortitle(w, "paused"), "the title does not say paused")
        time.sleep(0.3)
        still = x.capture(w)
        check(len({c for row in still for c in row}) > 2, "nothing on the screen to keep")

        x.xdotool("windowsize", "--sync", str(w), "1280", "960")
        time.sleep(0.5)
        big = x.capture(w)
        check((len(big[0]), len(big)) == (1280, 960), f"window of {len(big[0])}x{len(big)}")
        for y in range(960):
            want = [c for c in still[y // 2] for _ in (0, 1)]
            if big[y] != want:
                xx = next(i for i in range(1280) if big[y][i] != want[i])
                check(False, f"at 1280x960 pixel {xx},{y} is {big[y][xx]:06x}, "
                             f"not {want[xx]:06x}")

        x.xdotool("windowsize", "--sync", str(w), "1000", "700")
        time.sleep(0.5)
        x.typekeys(w, "Print")
        check("saved" in x.waitfortitle(w, "saved"), "PrintScreen saved nothing")
        time.sleep(0.3)
        sharp = x.capture(w)
        game.close()
        check(game.wait(10) == 0, "the run did not end well")

shots = glob.glob(os.path.join(pictures, "pixelwall-*.png"))
check(len(shots) == 1, f"saved {shots}")
rows, palette = readpng(shots[0])
check([[palette[i] for i in row] for row in rows] == still,
      "PrintScreen saved another picture than the one paused on")
picture, placed = expected(rows, palette, 1000, 700)
for y, line in picture.items():
    check(sharp[y] == line, f"at 1000x700 row {y} is not the sharp picture at {placed}")
print("ok: the paused picture survives resizing, doubled exactly and sharp")
