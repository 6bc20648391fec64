# SPDX-License-Identifier: MIT
"""The window shows the screen exactly, at scale 1 and 2, and --screenshot gives the image of
the last pause, the same as a headless run of as many frames."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import readpng  # noqa: E402
from pixelwalltest.run import check, headless, play, tempfolder  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()

def run(x, *args):
    shot = os.path.join(tmp, "w.png")
    with play(x, binary, "--seed", "5", "--fps", "10", "--frames", "100000", "--screenshot",
              shot, *args, trace=True) as game:
        time.sleep(1.2)
        image = x.capture(game.window)
        game.close()
        check(game.wait(10) == 0, "the run did not end well")
    frames = len(game.frames())
    return image, readpng(shot), frames

with Xvfb(1400, 1100) as x:
    for args, k in ((["--scale", "1"], 1), (["--scale", "2"], 2), ([], 2)):
        image, (shot, palette), frames = run(x, *args)
        check(len(image) == 480 * k and len(image[0]) == 640 * k,
              f"{args}: window of {len(image[0])}x{len(image)}, not scale {k}")
        # The screenshot is the pause image of the last frame.
        same, _ = headless(binary, "--seed", "5", "--frames", str(frames))
        check(shot == same, f"{args}: screenshot differs from a headless run of {frames} frames")
        # What the window shows: the wall rows and the panel do not change in the first second
        # of play, so they must be exactly the headless image, each pixel a k x k square.
        early, _ = headless(binary, "--seed", "5", "--frames", "2")
        for y in list(range(0, 144 * k)) + list(range(400 * k, 480 * k)):
            row = image[y]
            want = early[y // k]
            for xx in range(640 * k):
                if row[xx] != palette[want[xx // k]]:
                    check(False, f"{args}: window pixel {xx},{y} is {row[xx]:06x}, "
                                 f"not {palette[want[xx // k]]:06x}")
        print(f"ok: {args or 'default'} at scale {k}, {frames} frames")
