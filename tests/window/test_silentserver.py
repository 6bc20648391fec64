# SPDX-License-Identifier: MIT
"""A sound server that takes the connection and never says a word, met by every way the window
reaches its sound: PulseAudio spoken to directly (SDL_AUDIODRIVER unset, pulseaudio, pulse) and
SDL's ALSA driver, whose PulseAudio plug-in waits on the same socket. A SIGTERM while the window
waits for its sound ends the run within a second, 143, with the demo in place; left alone, the
game plays silently once the wait is given up, and says so in one line. And a real server that
stops answering in the middle of a game on SDL's ALSA driver: the run still ends, by itself or
by SIGTERM, instead of waiting for ever to close the device."""
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.pulse import PulseAudio  # noqa: E402
from pixelwalltest.run import check, play, runtoend  # noqa: E402
from pixelwalltest.silent import Silent  # noqa: E402

binary = sys.argv[1]

# (SDL_AUDIODRIVER or None for unset, what the run says when left alone). The direct path gives
# up after its own two seconds; SDL's drivers are given up on after five.
drivers = [
    (None, "pixelwall: no sound: PulseAudio: the sound server did not answer"),
    ("pulseaudio", "pixelwall: no sound: PulseAudio: the sound server did not answer"),
    ("pulse", "pixelwall: no sound: PulseAudio: the sound server did not answer"),
    ("alsa", "pixelwall: no sound: "),
]


def start(x, folder, sock, driver, frames, window):
    env = x.env(PULSE_SERVER=f"unix:{sock}")
    if driver is None:
        del env["SDL_AUDIODRIVER"]
    else:
        env["SDL_AUDIODRIVER"] = driver
    return play(x, binary, "--no-config", "--seed", "4", "--frames", str(frames), "--keys", "1:l",
                "--record", os.path.join(folder, "r.demo"), env=env, window=window,
                windowwait=20, stderr=True)


def demoplaced(how, folder):
    names = sorted(os.listdir(folder))
    check(names == ["r.demo"], f"{how}: the folder holds {names}")
    r = runtoend(binary, "--headless", "--replay", os.path.join(folder, "r.demo"),
                 capture_output=True, text=True)
    check(r.returncode == 0, f"{how}: the demo does not replay: {r.stderr}")


with tempfile.TemporaryDirectory() as tmp, Xvfb() as x:
    sock = os.path.join(tmp, "silent.sock")
    with Silent(sock):
        for driver, alone in drivers:
            name = f"SDL_AUDIODRIVER={driver or '(unset)'}"
            # The stop while the window waits for its sound (the window is up by then).
            with tempfile.TemporaryDirectory(dir=tmp) as folder:
                with start(x, folder, sock, driver, 600, window=True) as game:
                    time.sleep(0.5)
                    check(game.proc.poll() is None,
                          f"{name}: the run ended before the stop: {game.proc.returncode}")
                    status, took, err = game.ending(name, signal.SIGTERM)
                check(status == 143, f"{name}: status {status} after SIGTERM: {err}")
                check(took < 1.0, f"{name}: SIGTERM took {took:.2f} s to end the run")
                demoplaced(f"{name}, SIGTERM", folder)
                print(f"ok: {name}: SIGTERM ended the run in {took:.2f} s with 143: {err.strip()}")

            # Left alone: a second of play, after a wait that has an end.
            with tempfile.TemporaryDirectory(dir=tmp) as folder:
                began = time.monotonic()
                with start(x, folder, sock, driver, 60, window=False) as game:
                    status, _, err = game.ending(f"{name}: a second of play", timeout=30)
                took = time.monotonic() - began
                lines = err.splitlines()
                check(status == 0, f"{name}: status {status}: {lines}")
                check(len(lines) == 1 and lines[0].startswith(alone), f"{name}: said {lines}")
                check(took < 1 + 5 + 3, f"{name}: a second of play took {took:.1f} s")
                demoplaced(f"{name}, alone", folder)
                print(f"ok: {name}: played silently in {took:.1f} s: {lines[0]}")

    # A real server, stopped (SIGSTOP) a second into the game: SDL's ALSA driver waits on it in
    # its device thread, and SDL's close waits for that thread.
    for ending in ("frames", "SIGTERM"):
        name = f"server stopped mid-game, SDL's ALSA driver, ended by {ending}"
        with tempfile.TemporaryDirectory(dir=tmp) as folder, \
                PulseAudio(os.path.join(folder, "server")) as server:
            env = x.env(**server.env)
            env["SDL_AUDIODRIVER"] = "alsa"
            out = os.path.join(folder, "out")
            os.mkdir(out)
            with play(x, binary, "--no-config", "--seed", "4", "--frames", "120", "--keys",
                      "1:l 20:k 50:k", "--record", os.path.join(out, "r.demo"), env=env,
                      windowwait=20, stderr=True) as game:
                time.sleep(1.0)
                server.daemon.send_signal(signal.SIGSTOP)
                try:
                    sig = None
                    if ending == "SIGTERM":
                        time.sleep(0.3)
                        sig = signal.SIGTERM
                    status, took, err = game.ending(name, sig, timeout=15)
                finally:
                    server.daemon.send_signal(signal.SIGCONT)
            want = 0 if ending == "frames" else 143
            check(status == want, f"{name}: status {status}: {err}")
            # The rest of the game (at most a second), then a second for the close, then the cut.
            check(took < 1 + 1 + 1.5, f"{name}: ended {took:.1f} s after the stall")
            demoplaced(name, out)
            print(f"ok: {name}: status {status}, {took:.1f} s after the server stopped: "
                  f"{err.strip()}")
