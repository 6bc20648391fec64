# SPDX-License-Identifier: MIT
"""Closing the window, SIGTERM and SIGINT end the run after the current frame: with status 0 for
the closed window, 128 + the signal's number for a signal."""
import signal
import subprocess
import sys
import time

from xvfb import Xvfb, check

binary = sys.argv[1]

with Xvfb() as x:
    for how in ("close", "SIGTERM", "SIGINT"):
        p = subprocess.Popen([binary, "--seed", "5", "--frames", "1000000", "--scale", "1"],
                             env=x.env(), stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
        w = x.findwindow()
        time.sleep(0.5)
        check(p.poll() is None, f"{how}: the game ended by itself")
        start = time.monotonic()
        if how == "close":
            x.closewindow(w)
        else:
            p.send_signal(getattr(signal, how))
        try:
            status = p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            check(False, f"{how}: still running 5 s later")
        took = time.monotonic() - start
        err = p.stderr.read()
        expected = 0 if how == "close" else 128 + getattr(signal, how)
        check(status == expected, f"{how}: status {status}, not {expected}: {err}")
        check(took < 1.0, f"{how}: took {took:.2f} s to end")
        print(f"ok: {how} ended the run in {took * 1000:.0f} ms")
