# SPDX-License-Identifier: MIT
"""A minute of scripted play with many hits and wall clears, recorded from each sound server
the window host drives: a PulseAudio daemon of the test's own (its null sink's monitor recorded
with parec) and SDL's disk writer. In each recording every hit tone must be there, whole: at
1200 Hz, at least 15 ms long, with no gap inside it, and no step anywhere larger than the
band-limited wave's own edges; each win sweep must rise without a break; and the tones must be
as far apart as the game played them, within 1 %."""
import array
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.pulse import PulseAudio  # noqa: E402
from pixelwalltest.run import check, play, runtoend, stop, tempfolder  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()  # two minutes of recordings
RATE = 48000
HIT = 1193181 / 994
FRAMES = 3600
SWEEP_S = 1.8  # 1200 steps of 1.5 ms
# Steering back and forth and firing: seed 5 then clears three walls in the minute.
KEYS = " ".join(f"{f}:{k}" for f, k in zip(range(1, FRAMES, 100), "lkjklkjklkjkl" * 3))
THRESHOLD = 600  # of the default amplitude, 6000


def playminute(x, env):
    """Plays the scripted minute in a window; returns the seconds it took."""
    start = time.monotonic()
    with play(x, binary, "--seed", "5", "--scale", "1", "--frames", str(FRAMES), "--keys", KEYS,
              env=x.env(**env), window=False) as game:
        status = game.wait(150)
    check(status == 0, f"status {status}")
    return time.monotonic() - start


def readraw(path):
    s = array.array("h")
    with open(path, "rb") as f:
        s.frombytes(f.read())
    return s


def record_pulseaudio(x):
    raw = os.path.join(tmp, "pulse.raw")
    with PulseAudio(tempfile.mkdtemp(dir=tmp)) as server, open(raw, "wb") as out:
        rec = subprocess.Popen(["parec", "-d", "pixelwall.monitor", "--rate=48000",
                                "--channels=1", "--format=s16le", "--raw"],
                               env=server.env, stdout=out, stdin=subprocess.DEVNULL)
        time.sleep(0.5)
        playminute(x, dict(SDL_AUDIODRIVER="pulseaudio", **server.env))
        time.sleep(0.5)
        stop(rec)
    return readraw(raw), None


def record_disk(x):
    raw = os.path.join(tmp, "disk.raw")
    took = playminute(x, dict(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw))
    return readraw(raw), took


def expected():
    """From a headless run of the same play: the game time of each hit tone, and the length of
    each win sweep's sound."""
    trace = os.path.join(tmp, "trace.jsonl")
    runtoend(binary, "--headless", "--seed", "5", "--frames", str(FRAMES), "--keys", KEYS,
             "--trace", trace, check=True)
    hits, sweeps, walls, score, cleared = [], [], 0, 0, False
    for line in open(trace):
        d = json.loads(line)
        # No second ball is bought, so the score grows only by hits; a frame's hits sound at
        # its start. The frame that clears a wall ends with the sweep, 1.8 s of game time and
        # silent for its first 19 steps of 1.5 ms; so the hits of the next frame sound the
        # moment the sweep ends, as its last 15 ms.
        if d["score"] > score:
            if cleared:
                sweeps[-1] += 0.015
            else:
                hits.append((d["frame"] - 1 - walls) / 60 + walls * SWEEP_S)
        score = d["score"]
        cleared = d["outcome"] == "newwall"
        if cleared:
            walls += 1
            sweeps.append(SWEEP_S - 19 * 0.0015)
    return hits, sweeps, (FRAMES - walls) / 60 + walls * SWEEP_S


def spans(s, join=20):
    """Stretches of sound, split at any quiet of join samples (hits in two frames in a row
    are 80 samples apart)."""
    out = []
    for i, v in enumerate(s):
        if v >= THRESHOLD or v <= -THRESHOLD:
            if out and i - out[-1][1] <= join:
                out[-1][1] = i + 1
            else:
                out.append([i, i + 1])
    return out


def gapinside(s, a, b):
    """The first run of quiet samples inside a tone longer than the wave's own crossings."""
    quiet = 0
    for i in range(a, b):
        quiet = quiet + 1 if -THRESHOLD < s[i] < THRESHOLD else 0
        if quiet > 3:
            return i
    return None


def crossings(s, a, b, swing=1000):
    """Rising zero crossings that swing from below -swing to above +swing."""
    out, low, cand = [], False, None
    for i in range(max(a, 1), min(b, len(s))):
        if s[i] < -swing:
            low, cand = True, None
        if low and s[i - 1] < 0 <= s[i]:
            cand = i - 1 + (-s[i - 1]) / (s[i] - s[i - 1])
        if cand is not None and s[i] > swing:
            out.append(cand)
            cand, low = None, False
    return out


def frequency(s, a, b):
    c = crossings(s, a, b)
    return (len(c) - 1) * RATE / (c[-1] - c[0]) if len(c) > 1 else 0


def maxstep(s, a, b):
    return max(abs(s[i] - s[i - 1]) for i in range(max(a, 1), min(b, len(s))))


def judge(name, s, took, hits, sweeplengths, playtime):
    walls = len(sweeplengths)
    found = spans(s)
    check(found, f"{name}: no sound at all")
    sweeps = [p for p in found if p[1] - p[0] > RATE]
    tones = [p for p in found if p[1] - p[0] <= RATE]
    check(len(sweeps) == walls, f"{name}: {len(sweeps)} sweeps for {walls} cleared walls")
    check(len(tones) == len(hits), f"{name}: {len(tones)} hit tones for {len(hits)} hit frames")
    # The wave's own edges, from whole periods inside the tones, are the largest step a
    # band-limited wave makes: a switch on or off, a sweep's retuning, a hit upon a hit make
    # none larger; a click would. (The ringing of the edge before adds a few per cent at the
    # sweep's other half periods.)
    own = max(maxstep(s, a + 40, b - 40) for a, b in tones)
    worst = max(range(1, len(s)), key=lambda i: abs(s[i] - s[i - 1]))
    step = abs(s[worst] - s[worst - 1])
    check(step <= own * 1.1, f"{name}: a step of {step} at {worst / RATE:.4f} s, larger than "
          f"the wave's own edges ({own})")
    shortest = min(b - a for a, b in tones) * 1000 / RATE
    for a, b in tones:
        at = f"{name}: the tone at {a / RATE:.3f} s"
        gap = gapinside(s, a, b)
        check(gap is None, f"{at} has a gap at {(gap or 0) / RATE:.4f} s")
        check((b - a) * 1000 / RATE >= 14.95, f"{at} lasts {(b - a) * 1000 / RATE:.2f} ms")
        f = frequency(s, a, b)
        check(abs(f - HIT) <= 2, f"{at} sounds at {f:.2f} Hz")
    # As far apart as played, from the first to the last tone.
    first = tones[0][0] / RATE
    span = tones[-1][0] / RATE - first
    check(abs(span - (hits[-1] - hits[0])) <= 0.01 * (hits[-1] - hits[0]),
          f"{name}: {span:.3f} s from the first to the last tone, "
          f"played {hits[-1] - hits[0]:.3f} s apart")
    for (a, b), expect in zip(sweeps, sweeplengths):
        at = f"{name}: the sweep at {a / RATE:.3f} s"
        gap = gapinside(s, a, b)
        check(gap is None, f"{at} has a gap at {(gap or 0) / RATE:.4f} s")
        length = (b - a) / RATE
        check(abs(length - expect) < 0.01 * expect + 0.001,
              f"{at} lasts {length:.3f} s, not {expect:.3f}")
        # Period by period; the median of every 50 ms must rise, from about 19 Hz to 1199.
        c = crossings(s, a, b)
        periods = [(c[i], RATE / (c[i + 1] - c[i])) for i in range(len(c) - 1)]
        bins = {}
        for t, f in periods:
            bins.setdefault(int((t - a) / (0.05 * RATE)), []).append(f)
        medians = [sorted(bins[k])[len(bins[k]) // 2] for k in sorted(bins)]
        check(medians[0] < 60 and medians[-1] > 1150, f"{at} runs {medians[0]:.0f} to "
              f"{medians[-1]:.0f} Hz")
        check(all(q > p for p, q in zip(medians, medians[1:])), f"{at} does not rise steadily")
    line = (f"ok: {name}: {len(tones)} hit tones whole, the shortest {shortest:.2f} ms, "
            f"{walls} sweeps, first to last tone {span:.3f} s for {hits[-1] - hits[0]:.3f} s")
    if took is not None:
        # The file holds what the device took while the game ran: as long as the play.
        length = len(s) / RATE
        check(abs(length - playtime) <= 0.01 * playtime,
              f"{name}: {length:.2f} s recorded in {playtime:.2f} s of play")
        line += f"; {length:.2f} s recorded in {playtime:.2f} s of play ({took:.2f} s run)"
    print(line)


SERVERS = [
    ("PulseAudio", record_pulseaudio, shutil.which("pulseaudio") and shutil.which("parec")),
    ("disk writer", record_disk, True),
]

hits, sweeplengths, playtime = expected()
check(len(hits) > 100 and sweeplengths, f"the script makes {len(hits)} hit tones and "
      f"{len(sweeplengths)} sweeps")
with Xvfb() as x:
    for name, record, available in SERVERS:
        if not available:
            print(f"FAIL: {name}: not installed (scripts/setup test installs it)")
            sys.exit(1)
        # A real device on a shared machine: a fault in the first recording is printed, and a
        # second recording must then be clean. A fault that repeats fails the test.
        for attempt in (1, 2):
            s, took = record(x)
            try:
                judge(name, s, took, hits, sweeplengths, playtime)
                break
            except SystemExit:
                if attempt == 2:
                    raise
                print(f"{name}: the first recording had the fault above; recording again")
