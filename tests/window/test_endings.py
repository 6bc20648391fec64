# SPDX-License-Identifier: MIT
"""A window run ended from outside: a SIGTERM while the window is still opening, and the X
server going away mid-game. Either way the recording, the trace and the screenshot are put in
place, no temporary file is left, the demo replays as it was played, and the status says how
the run ended: 143 for the SIGTERM, 1 for the lost display."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, play, runtoend  # noqa: E402

binary = sys.argv[1]


def outputs(folder):
    return [os.path.join(folder, n) for n in ("r.demo", "t.jsonl", "s.png")]


def start(x, folder):
    demo, trace, shot = outputs(folder)
    return play(x, binary, "--seed", "5", "--frames", "1000000", "--scale", "1", "--keys",
                "1:l 20:k 40:j", "--record", demo, "--trace", trace, "--screenshot", shot,
                window=False, stderr=True)


def ended(p, how):
    """The run's exit status and what it said; a run still going 10 s later fails the test."""
    try:
        status = p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        check(False, f"{how}: still running 10 s later")
    return status, p.stderr.read()


def checkplaced(how, folder, status, expected):
    names = sorted(os.listdir(folder))
    check(names == ["r.demo", "s.png", "t.jsonl"], f"{how}: the folder holds {names}")
    check(status == expected, f"{how}: status {status}, not {expected}")
    demo, trace, shot = outputs(folder)
    check(open(shot, "rb").read(4) == b"\x89PNG", f"{how}: the screenshot is no PNG")
    replayed = os.path.join(folder, "replayed.jsonl")
    r = runtoend(binary, "--headless", "--replay", demo, "--trace", replayed,
                 capture_output=True, text=True)
    check(r.returncode == 0, f"{how}: the demo does not replay: {r.stderr}")
    played, again = open(trace).read(), open(replayed).read()
    check(played and again.startswith(played), f"{how}: the replay differs from the game")
    os.remove(replayed)
    return played.count("\n")


# The signal comes once the files are made (their temporary names appear), before the window
# shows; the run then plays its first frame and ends.
with tempfile.TemporaryDirectory() as folder, Xvfb() as x, start(x, folder) as game:
    p = game.proc
    deadline = time.monotonic() + 10
    while not os.listdir(folder) and time.monotonic() < deadline:
        time.sleep(0.001)
    shown = x.xdotool("search", "--name", "^pixelwall$").stdout.strip()
    p.send_signal(signal.SIGTERM)
    status, err = ended(p, "SIGTERM while opening")
    frames = checkplaced("SIGTERM while opening", folder, status, 143)
    print(f"ok: SIGTERM {'after' if shown else 'before'} the window showed: status 143, "
          f"{frames} frame(s), files in place: {err.strip()}")

# The X server killed outright while the game plays.
with tempfile.TemporaryDirectory() as folder:
    x = Xvfb().__enter__()
    with start(x, folder) as game:
        p = game.proc
        try:
            x.findwindow(30)
        except RuntimeError:
            p.kill()
            check(False, f"X server killed: no window; status {p.wait()}: {p.stderr.read()}")
        time.sleep(1.0)
        x.proc.kill()
        x.proc.wait()
        status, err = ended(p, "X server killed")
    check("the X display went away" in err, f"X server killed: it said {err!r}")
    frames = checkplaced("X server killed", folder, status, 1)
    check(frames > 10, f"X server killed: only {frames} frames were traced")
    print(f"ok: X server killed after {frames} frames: status 1, files in place")
