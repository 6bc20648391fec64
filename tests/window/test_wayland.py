# SPDX-License-Identifier: MIT
"""The game on native Wayland, in a real weston (weston.py says why nested on Xvfb): it opens
with no X display at all, shows the sharp picture exactly (paused and saved with PrintScreen,
typed through weston's own seat, the output read against the saved image), plays a scripted
game to the same trace and screen as headless, ends on SIGTERM with 143 and on the
compositor's loss with 1 and one line; either way its files are in place and no temporary
file is left."""
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import expected, readpng  # noqa: E402
from pixelwalltest.run import check, headless, launch, runtoend  # noqa: E402
from weston import Weston  # noqa: E402

binary = sys.argv[1]
tmp = tempfile.mkdtemp()
KEYS = "1:l 30:k 60:d 90:j 120:k 150:a 200:l 230:k"
FRAMES = 400


def ended(p, how, timeout=10):
    try:
        status = p.wait(timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        check(False, f"{how}: still running {timeout} s later")
    return status, p.stderr.read()


def outputs(folder):
    return [os.path.join(folder, n) for n in ("r.demo", "t.jsonl", "s.png")]


def checkplaced(how, folder):
    names = sorted(os.listdir(folder))
    check(names == ["r.demo", "s.png", "t.jsonl"], f"{how}: the folder holds {names}")
    demo, trace, shot = outputs(folder)
    check(open(shot, "rb").read(4) == b"\x89PNG", f"{how}: the screenshot is no PNG")
    r = runtoend(binary, "--headless", "--replay", demo, "--trace", "-",
                 capture_output=True, text=True)
    played = open(trace).read()
    check(r.returncode == 0 and played and r.stdout.startswith(played),
          f"{how}: the demo does not replay as played: {r.stderr}")
    return played.count("\n")


with Xvfb() as x, Weston(x, tmp) as w:

    # The picture, paused, against the image PrintScreen saved of the same frame.
    pictures = tempfile.mkdtemp(dir=tmp)
    p = launch(binary, "--seed", "5", "--fps", "10", "--mute", "--no-config",
               "--notices", "off",
               env=w.env(XDG_PICTURES_DIR=pictures), stderr=subprocess.PIPE, text=True)
    time.sleep(1.5)
    check(p.poll() is None, f"no window on Wayland: {p.stderr.read() if p.poll() is not None else ''}")
    w.typekeys("Pause")
    time.sleep(0.3)
    w.typekeys("Print")
    deadline = time.monotonic() + 5
    while not glob.glob(os.path.join(pictures, "*.png")) and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(0.3)
    image = w.capture()
    p.send_signal(signal.SIGTERM)
    status, err = ended(p, "picture")
    check(status == 143, f"picture: status {status}: {err}")
    shots = glob.glob(os.path.join(pictures, "pixelwall-*.png"))
    check(len(shots) == 1, f"PrintScreen under weston saved {shots}")
    rows, palette = readpng(shots[0])
    size = (len(image[0]), len(image))
    check(size == w.size, f"weston's output is {size}")
    picture, placed = expected(rows, palette, *size)
    # weston's pointer starts at (100, 100) of its output, over the game's window, and draws
    # there the cursor SDL gives it: those pixels are weston's, not the game's.
    cursor = lambda xx, y: 90 <= xx < 140 and 90 <= y < 140
    wrong = [(xx, y) for y, line in picture.items() for xx, v in enumerate(line)
             if image[y][xx] != v and not cursor(xx, y)]
    check(not wrong, f"{len(wrong)} window pixels differ from the sharp picture, first at "
          f"{wrong[:3]}")
    print(f"ok: the sharp picture on Wayland exactly, {placed[2]}x{placed[3]} at "
          f"({placed[0]},{placed[1]}); PrintScreen typed through weston saved it")

    # The app id the window gives the compositor (libwayland's own log of the requests) is
    # the application id, as docks match it to the menu entry.
    r = runtoend(binary, "--seed", "5", "--frames", "30", "--mute", "--no-config",
                 env=w.env(WAYLAND_DEBUG="client"), capture_output=True, text=True, timeout=30)
    ids = set(re.findall(r'set_app_id\("([^"]*)"\)', r.stderr))
    check(r.returncode == 0 and ids == {"io.github.pixelwall.pixelwall"},
          f"the Wayland app id: {ids} (status {r.returncode})")
    print(f"ok: the window's Wayland app id is {ids.pop()}")

    # A scripted game: the same trace and last screen as headless.
    folder = tempfile.mkdtemp(dir=tmp)
    trace, shot = os.path.join(folder, "t.jsonl"), os.path.join(folder, "s.png")
    args = ["--seed", "7", "--frames", str(FRAMES), "--keys", KEYS]
    p = launch(binary, *args, "--mute", "--trace", trace, "--screenshot", shot,
               env=w.env(), stderr=subprocess.PIPE,
               text=True)
    status, err = ended(p, "scripted game", 30)
    check(status == 0, f"scripted game: status {status}: {err}")
    want = runtoend(binary, "--headless", *args, "--trace", "-", check=True,
                    capture_output=True, text=True).stdout
    check(open(trace).read() == want, "the Wayland run's trace differs from headless")
    check(readpng(shot) == headless(binary, *args), "its last screen differs from headless")
    print(f"ok: {FRAMES} scripted frames on Wayland, the trace and screen of headless")

    # SIGTERM mid-game.
    folder = tempfile.mkdtemp(dir=tmp)
    demo, trace, shot = outputs(folder)
    run = ["--seed", "5", "--frames", "1000000", "--keys", "1:l 20:k 40:j", "--mute",
           "--record", demo, "--trace", trace, "--screenshot", shot]
    p = launch(binary, *run, env=w.env(), stderr=subprocess.PIPE,
               text=True)
    time.sleep(1.5)
    p.send_signal(signal.SIGTERM)
    status, err = ended(p, "SIGTERM")
    check(status == 143, f"SIGTERM: status {status}: {err}")
    frames = checkplaced("SIGTERM", folder)
    print(f"ok: SIGTERM on Wayland after {frames} frames: 143, files in place")

    # The compositor killed mid-game.
    folder = tempfile.mkdtemp(dir=tmp)
    demo, trace, shot = outputs(folder)
    run[-5:] = [demo, "--trace", trace, "--screenshot", shot]
    p = launch(binary, *run, env=w.env(), stderr=subprocess.PIPE,
               text=True)
    time.sleep(1.5)
    w.kill()
    status, err = ended(p, "weston killed")
    lines = [l for l in err.splitlines() if l.startswith("pixelwall:")]
    check(status == 1, f"weston killed: status {status}: {err}")
    check(lines == ["pixelwall: the Wayland compositor went away: the run ends here"],
          f"weston killed: it said {lines}")
    frames = checkplaced("weston killed", folder)
    check(frames > 10, f"weston killed: only {frames} frames were traced")
    print(f"ok: weston killed after {frames} frames: status 1, one line, files in place")
