# SPDX-License-Identifier: MIT
"""With no display to open, the program says so in one line and ends with status 1."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.run import check, runtoend  # noqa: E402

binary = sys.argv[1]
env = {k: v for k, v in os.environ.items()
       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
start = time.monotonic()
r = runtoend(binary, "--seed", "5", "--frames", "10", env=env, capture_output=True,
             text=True, timeout=20)
check(r.returncode == 1, f"status {r.returncode}, not 1")
lines = r.stderr.splitlines()
check(len(lines) == 1, f"standard error has {len(lines)} lines: {r.stderr!r}")
check("cannot open a window" in lines[0] and "--headless" in lines[0], lines[0])
check(r.stdout == "", f"standard output: {r.stdout!r}")
check(time.monotonic() - start < 5, "took too long to give up")
print("ok:", lines[0])
