# SPDX-License-Identifier: MIT
"""PrintScreen saves the screen as presented into the pictures folder, as the same PNG that
--screenshot writes of that frame, under a new name each time: a file already there is never
written over. The title says where it went, for a few seconds."""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, play, runtoend, tempfolder  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()
home = os.path.join(tmp, "home")
pictures = os.path.join(home, "Pictures")
os.makedirs(pictures)

with Xvfb(1400, 1100, wm=True) as x:
    env = x.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    env.pop("XDG_PICTURES_DIR", None)
    with play(x, binary, "--seed", "5", "--fps", "10", "--mute", env=env, trace=True) as game:
        w = game.window
        time.sleep(1.0)
        x.typekeys(w, "Pause")
        x.waitfortitle(w, "paused")
        # Files under the names the shots of the next seconds would take first.
        kept = []
        for s in range(0, 6):
            name = time.strftime("pixelwall-%Y-%m-%d-%H%M%S.png", time.localtime(time.time() + s))
            kept.append(os.path.join(pictures, name))
            with open(kept[-1], "w") as f:
                f.write("keep")
        x.typekeys(w, "Print")
        first = x.waitfortitle(w, "saved")
        x.typekeys(w, "Print")
        time.sleep(0.5)
        second = x.title(w)
        check(first != second, f"two shots, one title: {first}")
        time.sleep(4.5)
        later = x.title(w)
        check("saved" not in later and "paused" in later, f"the title still says: {later}")
        game.close()
        check(game.wait(10) == 0, "the run did not end well")

saved = sorted(set(glob.glob(os.path.join(pictures, "*.png"))) - set(kept))
check(len(saved) == 2, f"saved: {saved}")
for path in saved:
    check(path in first or path in second, f"{path} is not in the titles {first!r}, {second!r}")
for path in kept:
    check(open(path).read() == "keep", f"{path} was written over")

# The window showed the frame before the one the closing finished.
frames = len(game.frames()) - 1
shot = os.path.join(tmp, "headless.png")
runtoend(binary, "--headless", "--no-config", "--seed", "5", "--frames", str(frames),
         "--screenshot", shot, check=True)
for path in saved:
    check(open(path, "rb").read() == open(shot, "rb").read(),
          f"{path} differs from --screenshot of frame {frames}")
print(f"ok: {[os.path.basename(s) for s in saved]}, the same PNG as frame {frames}")
