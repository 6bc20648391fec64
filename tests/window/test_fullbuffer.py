# SPDX-License-Identifier: MIT
"""Fourteen keys waiting, then a cursor key: it still goes in whole, as one keystroke, and is
read as its two codes, 0 and 75."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, play  # noqa: E402

binary = sys.argv[1]
with Xvfb() as x:
    # At 10 frames a second all fifteen keys arrive within one frame.
    with play(x, binary, "--seed", "5", "--frames", "100000", "--scale", "1", "--mute", "--fps",
              "10", trace=True) as game:
        time.sleep(0.5)
        x.xdotool("windowfocus", "--sync", str(game.window))
        x.xdotool("key", "--delay", "0", *(["x", "y"] * 7 + ["Left"]))
        time.sleep(3.0)
        x.xdotool("key", "z")
        time.sleep(0.5)
        game.close()
        check(game.wait(10) == 0, "the game did not end cleanly")
read = game.keysread()
check(read[1:] == [120, 121] * 7 + [0, 75, 122], f"keys read: {read}")
print("ok: fourteen keys, then the cursor key's 0 and 75, then z")
