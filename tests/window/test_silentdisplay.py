# SPDX-License-Identifier: MIT
"""An X display whose socket takes the connection and never answers: the window cannot open,
and the stop signals, held while a window opens, must not be held for ever. SIGTERM, SIGINT and
SIGHUP each end the run soon after (the 0.8 s a window may take to open on a busy machine,
and a little more) with 128 + the signal, leaving no temporary file (no
frame was played, so there is no demo to keep)."""
import atexit
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import testdisplays  # noqa: E402
from pixelwalltest.run import check, play  # noqa: E402
from pixelwalltest.silent import Silent  # noqa: E402

binary = sys.argv[1]
folder = "/tmp/.X11-unix"


def claimdisplay():
    """A display number of the tests' (200 to 299 unless PIXELWALL_TEST_DISPLAYS says), claimed
    as an X server claims one: by making its lock file, with this process's number in it, which
    no server and no other test then takes."""
    for n in testdisplays() or range(200, 300):
        lock = f"/tmp/.X{n}-lock"
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, f"{os.getpid():10d}\n".encode())
        os.close(fd)
        atexit.register(os.unlink, lock)
        if not os.path.exists(f"{folder}/X{n}"):
            return n
    return None


try:
    os.makedirs(folder, mode=0o1777, exist_ok=True)
    number = claimdisplay()
    check(number is not None, "no free X display number")
    silent = Silent(f"{folder}/X{number}")
except PermissionError as e:
    print(f"skipped: cannot make an X socket in {folder}: {e}")
    sys.exit(0)

with silent:
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with tempfile.TemporaryDirectory() as out:
            env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
            env.update(DISPLAY=f":{number}", SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=out)
            with play(None, binary, "--no-config", "--frames", "120", "--record",
                      os.path.join(out, "r.demo"), env=env, window=False, stderr=True,
                      terminal=True) as game:
                # The demo's temporary file shows that the run is past its files and opening the
                # window, where it waits on the display.
                deadline = time.monotonic() + 10
                while not os.listdir(out) and time.monotonic() < deadline:
                    time.sleep(0.01)
                time.sleep(1.0)
                check(game.proc.poll() is None,
                      f"{sig.name}: the run ended before the stop: {game.proc.returncode}")
                status, took, err = game.ending(f"{sig.name} on a display that never answers", sig)
            check(status == 128 + sig, f"{sig.name}: status {status}: {err}")
            check(took < 1.5, f"{sig.name}: the run took {took:.2f} s to end")
            left = os.listdir(out)
            check(left == [], f"{sig.name}: left {left}")
            print(f"ok: {sig.name} on a display that never answers ended the run in {took:.2f} s "
                  f"with {status}")
