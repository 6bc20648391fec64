# SPDX-License-Identifier: MIT
"""The sound server restarted in the middle of a game, on a real PipeWire session
(pipewire-pulse stopped and started again, the common fix on PipeWire desktops) and on a
PulseAudio daemon: the game plays on, says once that the sound stopped and once that it is
back, and the tones come back. PipeWire's recording of its sink runs across the restart:
every hit tone before the restart and after the sound is back is there, whole (1200 Hz, at
least 15 ms, no gap inside), at the time the game played it; the tones due while the server
was away are not played late in a burst."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.pulse import PulseAudio  # noqa: E402
from pixelwalltest.run import check, launch, runtoend, stop  # noqa: E402
from pipewireserver import PipeWire  # noqa: E402

binary = sys.argv[1]
tmp = tempfile.mkdtemp()
RATE = 48000
HIT = 1193181 / 994
FRAMES = 1500
KEYS = " ".join(f"{f}:{k}" for f, k in zip(range(1, FRAMES, 100), "lkjklkjklkjkl" * 3))
THRESHOLD = 600
RESTART_AT = 9.0  # seconds into the game; the first wall falls at 14.8 s
SWEEP_S = 1.8


def hits():
    """The game time of each frame that hit something, from a headless run's trace: a frame
    is 1/60 s, the win sweep of a cleared wall 1.8 s. A hit in the frame right after a sweep
    sounds as the sweep's end, and is left out."""
    r = runtoend(binary, "--headless", "--seed", "5", "--frames", str(FRAMES), "--keys",
                 KEYS, "--trace", "-", check=True, capture_output=True, text=True)
    out, score, walls, cleared = [], 0, 0, False
    for line in r.stdout.splitlines():
        d = json.loads(line)
        if d["score"] > score and not cleared:
            out.append((d["frame"] - 1 - walls) / 60 + walls * SWEEP_S)
        score = d["score"]
        cleared = d["outcome"] == "newwall"
        walls += cleared
    check(walls >= 1, "the play clears no wall: the sweep after the restart is not heard")
    return out


def play(x, env, during):
    """The scripted game in a window; `during` runs RESTART_AT seconds in. Returns the status,
    standard error's lines with the time each came, and the wall-clock times of the start and
    of the restart's end."""
    p = launch(binary, "--seed", "5", "--scale", "1", "--frames", str(FRAMES),
               "--keys", KEYS, env=x.env(**env), stdout=subprocess.DEVNULL,
               stderr=subprocess.PIPE, text=True)
    start = time.monotonic()
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(
        (time.monotonic(), l.rstrip("\n")) for l in p.stderr))
    reader.start()
    time.sleep(RESTART_AT)
    during()
    back = time.monotonic()
    p.wait(timeout=120)
    reader.join()
    return p.returncode, lines, start, back


def tones(samples):
    """The stretches of sound, as [first, end) sample numbers."""
    out = []
    for i, v in enumerate(samples):
        if v >= THRESHOLD or v <= -THRESHOLD:
            if out and i - out[-1][1] <= 20:
                out[-1][1] = i + 1
            else:
                out.append([i, i + 1])
    return out


def whole(samples, a, b):
    """Why the tone in [a, b) is not a whole hit tone, or None."""
    if b - a < 0.0145 * RATE:
        return f"{(b - a) / RATE * 1000:.1f} ms long"
    ups = [i for i in range(a + 1, b) if samples[i - 1] < 0 <= samples[i]]
    hz = (len(ups) - 1) * RATE / (ups[-1] - ups[0]) if len(ups) > 1 else 0
    if abs(hz / HIT - 1) > 0.02:
        return f"{hz:.0f} Hz"
    quiet = 0
    for i in range(a, b):
        quiet = quiet + 1 if -THRESHOLD < samples[i] < THRESHOLD else 0
        if quiet > 3:
            return f"a gap at {(i - a) / RATE * 1000:.1f} ms"
    return None


def readwav(path):
    with wave.open(path) as w:
        check(w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2,
              f"the recording is {w.getframerate()} Hz, {w.getnchannels()} channels")
        data = w.readframes(w.getnframes())
    import array
    s = array.array("h")
    s.frombytes(data)
    return s


def saidonce(lines, name, restarted):
    """The two lines, once each; returns them and the time the second came. The game watches
    for the server's socket to be made again and tries at once: the sound is back within two
    seconds of the server's (a timer's back-off alone would take up to eight)."""
    said = [(t, l) for t, l in lines if l.startswith("pixelwall:")]
    check(len(said) == 2 and said[0][1].startswith("pixelwall: sound stopped: PulseAudio: ") and
          said[1][1] == "pixelwall: sound is back: PulseAudio", f"{name}: it said {said}")
    check(said[1][0] - restarted < 2, f"{name}: back {said[1][0] - restarted:.1f} s after the "
          "server")
    return [l for _, l in said], said[1][0]


class Fault(Exception):
    pass


def need(cond, message):
    if not cond:
        raise Fault(message)


def pipewire(x, folder, expected):
    """pipewire-pulse restarted mid-game, the sink recorded throughout; the tones judged."""
    with PipeWire(folder) as pw:
        raw = os.path.join(folder, "pipewire.wav")
        rec = pw.record(raw)
        time.sleep(0.5)
        gone = []

        def restart():
            gone.append(time.monotonic())
            pw.restartpulse()

        status, lines, start, back = play(x, dict(SDL_AUDIODRIVER="pulseaudio", **pw.env),
                                          restart)
        time.sleep(0.3)
        stop(rec)
    # What the game did and said is its own: no second chance for it.
    check(status == 0, f"PipeWire: status {status}: {lines}")
    said, saidback = saidonce(lines, "PipeWire", back)
    s = readwav(raw)
    spans = tones(s)
    sweeps = [f for f in spans if f[1] - f[0] > 0.1 * RATE]
    found = [f for f in spans if f[1] - f[0] <= 0.1 * RATE]
    need(found, "nothing recorded")
    need(len(sweeps) == 1, f"{len(sweeps)} win sweeps recorded, not 1")
    # The recording's time of game time 0: its first tone is the first hit's.
    zero = found[0][0] / RATE - expected[0]
    # Once it says the sound is back, every tone is: from the game time then, and the sound's
    # latency, on.
    lost, backat = gone[0] - start, saidback - start
    before = [t for t in expected if t < lost - 0.2]
    after = [t for t in expected if t > backat + 0.2]
    check(before and after, f"PipeWire: {len(before)} hits before and {len(after)} after")
    for name, due in (("before", before), ("after", after)):
        for t in due:
            at = zero + t
            near = [f for f in found if abs(f[0] / RATE - at) < 0.08]
            need(near, f"the hit of {t:.2f} s {name} the restart is missing")
            why = whole(s, *near[0])
            need(why is None, f"the hit of {t:.2f} s {name} the restart: {why}")
    # Between the loss and the sound's return nothing is played that was not due then.
    for f in found:
        at = f[0] / RATE - zero
        if lost < at < backat + 0.2:
            need(any(abs(at - t) < 0.08 for t in expected), f"a tone at {at:.2f} s that no "
                 "hit made")
    print(f"ok: PipeWire: pipewire-pulse restarted {lost:.1f} s in, the sound back "
          f"{saidback - back:.1f} s after it; {len(before)} hits before "
          f"and {len(after)} after, every one whole and in its place; it said: "
          f"{said[0]} / {said[1]}")


expected = hits()
check(len(expected) > 20, f"only {len(expected)} hits in the play")
with Xvfb() as x:
    # A real sound server on a shared machine, recorded by another of its clients: a fault in
    # the first recording is printed, and a second must then be clean, as in test_sound.py. A
    # fault that repeats fails the test.
    for attempt in (1, 2):
        try:
            pipewire(x, os.path.join(tmp, f"pipewire-{attempt}"), expected)
            break
        except Fault as f:
            print(f"{'FAIL' if attempt == 2 else 'first recording'}: PipeWire: {f}")
            if attempt == 2:
                sys.exit(1)

    # A PulseAudio daemon stopped and started again on its socket.
    server = PulseAudio(os.path.join(tmp, "pulse"))
    with server:
        def restart():
            server.stop()
            server.__enter__()

        status, lines, start, back = play(x, dict(SDL_AUDIODRIVER="pulseaudio", **server.env),
                                          restart)
    check(status == 0, f"PulseAudio: status {status}: {lines}")
    said, _ = saidonce(lines, "PulseAudio", back)
    print(f"ok: PulseAudio restarted: {said[0]} / {said[1]}")
shutil.rmtree(tmp, True)
