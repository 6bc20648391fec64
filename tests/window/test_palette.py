# SPDX-License-Identifier: MIT
"""--palette high-contrast shows the game's screen in its own colours in the window, and
PrintScreen saves it in them, as the same indexed PNG that a headless --screenshot in that
palette writes; the indices are the original palette's."""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import PALETTE, readpng  # noqa: E402
from pixelwalltest.run import check, headless, play, tempfolder  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()
home = os.path.join(tmp, "home")
pictures = os.path.join(home, "Pictures")
os.makedirs(pictures)

early, colours = headless(binary, "--no-config", "--seed", "5", "--frames", "2",
                          "--palette", "high-contrast")
plain, _ = headless(binary, "--no-config", "--seed", "5", "--frames", "2")
check(early == plain, "the high-contrast palette changed the screen's indices")
check(len(colours) >= 16 and colours[:16] != PALETTE, f"not another palette: {colours}")

with Xvfb(1400, 1100, wm=True) as x:
    env = x.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    env.pop("XDG_PICTURES_DIR", None)
    with play(x, binary, "--seed", "5", "--fps", "10", "--mute", "--scale", "1",
              "--palette", "high-contrast", env=env, trace=True) as game:
        w = game.window
        time.sleep(1.2)
        image = x.capture(w)
        x.typekeys(w, "Pause")
        x.waitfortitle(w, "paused")
        x.typekeys(w, "Print")
        x.waitfortitle(w, "saved")
        game.close()
        check(game.wait(10) == 0, "the run did not end well")

# The wall rows and the panel do not change in the first second: each window pixel is the
# high-contrast colour of the headless screen's index.
for y in list(range(0, 144)) + list(range(400, 480)):
    for xx in range(640):
        want = colours[early[y][xx]]
        if image[y][xx] != want:
            check(False, f"window pixel {xx},{y} is {image[y][xx]:06x}, not {want:06x}")

saved = glob.glob(os.path.join(pictures, "*.png"))
check(len(saved) == 1, f"saved: {saved}")
frames = len(game.frames()) - 1
shot, palette = headless(binary, "--no-config", "--seed", "5", "--frames", str(frames),
                         "--palette", "high-contrast")
rows, savedpalette = readpng(saved[0])
check(savedpalette[:16] == colours[:16], f"PrintScreen's palette is {savedpalette}")
check(rows == shot, f"PrintScreen's picture is not frame {frames} of a headless run")
print(f"ok: the window and PrintScreen in the high-contrast colours, frame {frames}")
