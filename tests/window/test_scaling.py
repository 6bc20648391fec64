# SPDX-License-Identifier: MIT
"""Full screen and resized windows show the largest picture that fits: sharp by default, whole
multiples with --scaling integer; at a whole-number size the sharp picture is exactly the
integer one. The game is paused (Pause) and the screen saved (PrintScreen), so that the window
and the saved image show the same frame."""
import glob
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import expected, readpng  # noqa: E402
from pixelwalltest.run import check, play, tempfolder  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()

# screen, options, the window's size after a resize (None: as it opens), the picture expected
cases = [
    ((1366, 768), ["--fullscreen"], None, (171, 0, 1024, 768)),
    ((1366, 768), ["--fullscreen", "--scaling", "integer"], None, (363, 144, 640, 480)),
    ((1600, 900), ["--fullscreen"], None, (200, 0, 1200, 900)),
    ((1600, 900), ["--fullscreen", "--scaling", "integer"], None, (480, 210, 640, 480)),
    ((1600, 900), [], (1000, 700), (34, 0, 932, 699)),
    ((1600, 900), ["--scaling", "integer"], (1000, 700), (180, 110, 640, 480)),
    ((1600, 1200), [], (1280, 960), (0, 0, 1280, 960)),           # whole: scale 2 exactly
    ((1600, 1200), [], (1300, 1000), (0, 12, 1300, 975)),
    ((1600, 1200), ["--scaling", "integer"], (1300, 1000), (10, 20, 1280, 960)),
]

for screen, args, resize, want in cases:
    with Xvfb(*screen, wm=True) as x:
        pictures = tempfile.mkdtemp(dir=tmp)
        with play(x, binary, "--seed", "5", "--fps", "10", "--mute", "--no-config", *args,
                  env=x.env(XDG_PICTURES_DIR=pictures)) as game:
            w = game.window
            time.sleep(0.8)
            if resize:
                x.xdotool("windowsize", "--sync", str(w), str(resize[0]), str(resize[1]))
                time.sleep(0.5)
            x.typekeys(w, "Pause")
            check("paused" in x.waitfortitle(w, "paused"),
                  f"{args}: the title does not say paused")
            x.typekeys(w, "Print")
            x.waitfortitle(w, "saved")
            time.sleep(0.3)
            image = x.capture(w)
            game.close()
            check(game.wait(10) == 0, f"{args}: the run did not end well")
        shots = glob.glob(os.path.join(pictures, "pixelwall-*.png"))
        check(len(shots) == 1, f"{args}: saved {shots}")
        rows, palette = readpng(shots[0])
        size = (len(image[0]), len(image))
        if resize:
            check(size == resize, f"{args}: window of {size}, not {resize}")
        else:
            check(size == screen, f"{args}: full screen of {size}, not {screen}")
        picture, placed = expected(rows, palette, *size, sharp="integer" not in args)
        if placed[2] % 640 == 0:  # a whole-number size: the integer picture, exactly
            picture, _ = expected(rows, palette, *size, sharp=False)
        check(placed == want, f"{args} at {size}: picture at {placed}, expected {want}")
        for y, line in picture.items():
            if image[y] != line:
                xx = next(i for i in range(len(line)) if image[y][i] != line[i])
                check(False, f"{args} at {size}: window pixel {xx},{y} is {image[y][xx]:06x}, "
                             f"not {line[xx]:06x}")
        print(f"ok: {screen} {args or 'default'} {size}: picture {placed[2]}x{placed[3]}")
