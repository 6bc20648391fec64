# SPDX-License-Identifier: MIT
"""In a real window, l then k: the paddle moves right and a laser flies up its column, clearing
the wall cells there."""
import json
import os
import subprocess
import sys
import tempfile
import time

from xvfb import Xvfb, check, readpng

binary = sys.argv[1]
tmp = tempfile.mkdtemp()
shot, trace = os.path.join(tmp, "pl.png"), os.path.join(tmp, "pl.jsonl")

with Xvfb() as x:
    p = subprocess.Popen([binary, "--seed", "5", "--frames", "400", "--screenshot", shot,
                          "--trace", trace, "--scale", "1"], env=x.env(), stdin=subprocess.DEVNULL)
    w = x.findwindow()
    time.sleep(0.5)
    x.typekeys(w, "l")
    time.sleep(0.5)
    x.typekeys(w, "k")
    check(p.wait(30) == 0, "the run did not end well")

frames = [json.loads(line) for line in open(trace)]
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
