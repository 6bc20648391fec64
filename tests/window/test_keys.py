# SPDX-License-Identifier: MIT
"""Keys typed into the window reach the game as the PC's getch gave them, one per frame."""
import json
import os
import subprocess
import sys
import tempfile
import time

from xvfb import Xvfb, check

binary = sys.argv[1]
trace = os.path.join(tempfile.mkdtemp(), "keys.jsonl")

with Xvfb() as x:
    p = subprocess.Popen([binary, "--seed", "5", "--frames", "100000", "--scale", "1", "--mute",
                          "--trace", trace], env=x.env(), stdin=subprocess.DEVNULL)
    w = x.findwindow()
    time.sleep(0.3)
    # l; Left (0, 75); Shift+a (65, upper case acts as any other key); Ctrl+a (1); F12 (0, 134);
    # Alt+Return is the host's and does not reach the game.
    for key in ("l", "Left", "shift+a", "alt+Return", "alt+Return", "ctrl+a", "F12"):
        x.typekeys(w, key)
        time.sleep(0.15)
    time.sleep(0.3)
    x.closewindow(w)
    check(p.wait(10) == 0, "the run did not end well")

read = []
for line in open(trace):
    f = json.loads(line)
    if not read or f["keypress"] != read[-1]:
        read.append(f["keypress"])
    last = f
check(read == [0, ord("l"), 0, 75, 65, 1, 0, 134], f"keys read: {read}")
check(last["keybuf"] == ord("l"), f"keybuf {last['keybuf']}")
print("ok: keys read", read)
