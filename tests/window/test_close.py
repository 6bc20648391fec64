# SPDX-License-Identifier: MIT
"""Closing the window, SIGTERM and SIGINT end the run after the current frame: with status 0 for
the closed window, 128 + the signal's number for a signal."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, play  # noqa: E402

binary = sys.argv[1]

with Xvfb() as x:
    for how in ("close", "SIGTERM", "SIGINT"):
        with play(x, binary, "--seed", "5", "--frames", "1000000", "--scale", "1",
                  stderr=True) as game:
            time.sleep(0.5)
            check(game.proc.poll() is None, f"{how}: the game ended by itself")
            start = time.monotonic()
            if how == "close":
                game.close()
            else:
                game.proc.send_signal(getattr(signal, how))
            try:
                status = game.wait(5)
            except subprocess.TimeoutExpired:
                check(False, f"{how}: still running 5 s later")
            took = time.monotonic() - start
            err = game.proc.stderr.read()
        expected = 0 if how == "close" else 128 + getattr(signal, how)
        check(status == expected, f"{how}: status {status}, not {expected}: {err}")
        check(took < 1.0, f"{how}: took {took:.2f} s to end")
        print(f"ok: {how} ended the run in {took * 1000:.0f} ms")
