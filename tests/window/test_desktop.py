# SPDX-License-Identifier: MIT
"""The window as a desktop's dock and task switcher see it: its X class (WM_CLASS, both halves)
is the application id, the name of the menu entry and of its StartupWMClass, so that the
window is tied to its entry and icon; a class the player set in SDL_VIDEO_X11_WMCLASS wins."""
import subprocess
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, launch  # noqa: E402


binary = sys.argv[1]
APPID = "io.github.pixelwall.pixelwall"

with Xvfb(wm=True) as x:
    for extra, want in (({}, APPID), ({"SDL_VIDEO_X11_WMCLASS": "myclass"}, "myclass")):
        p = launch(binary, "--seed", "5", "--frames", "1000000", "--scale", "1",
                   "--mute", env=x.env(**extra), stderr=subprocess.PIPE, text=True)
        try:
            w = x.findwindow()
            got = x.xprop("-id", str(w), "WM_CLASS").strip()
        finally:
            p.terminate()
            status = p.wait(10)
        check(got == f'WM_CLASS(STRING) = "{want}", "{want}"', f"with {extra}: {got}")
        check(status == 143, f"status {status}: {p.stderr.read()}")
        print(f"ok: {got}")
