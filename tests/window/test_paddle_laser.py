# SPDX-License-Identifier: MIT
"""In a real window, l then k: the paddle moves right and a laser flies up its column, clearing
the wall cells there."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import readpng  # noqa: E402
from pixelwalltest.run import check, play, tempfolder  # noqa: E402

binary = sys.argv[1]
shot = os.path.join(tempfolder(), "pl.png")

with Xvfb() as x:
    with play(x, binary, "--seed", "5", "--frames", "400", "--screenshot", shot, "--scale", "1",
              trace=True) as game:
        time.sleep(0.5)
        x.typekeys(game.window, "l")
        time.sleep(0.5)
        x.typekeys(game.window, "k")
        check(game.wait(30) == 0, "the run did not end well")

frames = game.frames()
check(len(frames) == 400, f"{len(frames)} frames, not 400")
launches = [f for f in frames if f["ms"] == 1]
check(launches, "no laser flew")
column = launches[0]["mx"] + 120
check(column > 126, f"the laser left from column {column}: the paddle had not moved")
rows, _ = readpng(shot)
body = [xx for xx in range(640) if rows[350][xx] == 15]
check(body and body[0] > 6, f"the paddle's body starts at {body[:1]}, not right of 6")
# The shot clears every cell of its column on its way up: the census points there are black.
c = column // 120
for r in range(6):
    check(rows[12 + 24 * r][12 + 120 * c] == 0, f"wall cell {c},{r} still stands")
print(f"ok: paddle body from x {body[0]}, laser in column {column}")
