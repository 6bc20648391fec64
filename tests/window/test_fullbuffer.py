# SPDX-License-Identifier: MIT
"""Fourteen keys waiting, then a cursor key: it still goes in whole, as one keystroke, and is
read as its two codes, 0 and 75."""
import json
import os
import subprocess
import sys
import tempfile
import time

from xvfb import Xvfb, check

binary = sys.argv[1]
trace = os.path.join(tempfile.mkdtemp(), "fullbuffer.jsonl")
with Xvfb() as x:
    # At 10 frames a second all fifteen keys arrive within one frame.
    p = subprocess.Popen([binary, "--seed", "5", "--frames", "100000", "--scale", "1", "--mute",
                          "--fps", "10", "--trace", trace], env=x.env(), stdin=subprocess.DEVNULL)
    w = x.findwindow()
    time.sleep(0.5)
    x.xdotool("windowfocus", "--sync", str(w))
    x.xdotool("key", "--delay", "0", *(["x", "y"] * 7 + ["Left"]))
    time.sleep(3.0)
    x.xdotool("key", "z")
    time.sleep(0.5)
    x.closewindow(w)
    check(p.wait(10) == 0, "the game did not end cleanly")
read = []
for line in open(trace):
    k = json.loads(line)["keypress"]
    if not read or k != read[-1]:
        read.append(k)
check(read[1:] == [120, 121] * 7 + [0, 75, 122], f"keys read: {read}")
print("ok: fourteen keys, then the cursor key's 0 and 75, then z")
