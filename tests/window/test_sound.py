# SPDX-License-Identifier: MIT
"""The speaker through SDL's disk audio writer, measured in the recording: a laser hit's
1200.38 Hz blip, silence between the tones, and the win sweep rising from 19 to 1199 Hz over
about 1.8 s."""
import json
import os
import struct
import subprocess
import sys
import tempfile

from xvfb import Xvfb, check

binary = sys.argv[1]
tmp = tempfile.mkdtemp()
RATE = 48000


def record(x, *args):
    raw = os.path.join(tmp, "sound.raw")
    r = subprocess.run([binary, "--seed", "5", "--scale", "1", *args], stdin=subprocess.DEVNULL,
                       env=x.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw), timeout=80)
    check(r.returncode == 0, f"status {r.returncode}")
    data = open(raw, "rb").read()
    return list(struct.unpack(f"<{len(data) // 2}h", data))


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


def spans(s, threshold=600, join=RATE // 1000):
    out = []
    for i, v in enumerate(s):
        if abs(v) >= threshold:
            if out and i - out[-1][1] <= join:
                out[-1][1] = i + 1
            else:
                out.append([i, i + 1])
    return out


with Xvfb() as x:
    # A laser from the paddle at rest, then a key that stops further launches.
    s = record(x, "--frames", "150", "--keys", "1:k 2:x")
    # Blips split at any gap of a millisecond or more: a tone that ends and another that starts
    # a moment later would otherwise be measured as one slower tone.
    blips = spans(s)
    check(blips, "no sound at all")
    longest = max(blips, key=lambda b: b[1] - b[0])
    f = frequency(s, *longest)
    check(abs(f - 1193181 / 994) < 1, f"hit tone at {f:.2f} Hz, not 1200.38")
    # Between the tones the speaker is off: true silence.
    for (a, b), (c, _) in zip(blips, blips[1:]):
        quiet = s[b + 32:c - 32]
        check(not quiet or max(map(abs, quiet)) == 0, f"sound between tones at {b / RATE:.3f} s")
    print(f"ok: {len(blips)} blips, the longest at {f:.2f} Hz")

    # The sweep: find, headless, the first frame that clears a wall, then play up to it.
    # Steering back and forth and firing clears seed 5's first wall in under a thousand frames.
    keys = " ".join(f"{f}:{k}" for f, k in zip(range(1, 1300, 100), "lkjkl" "kjklkjkl"))
    trace = os.path.join(tmp, "sweep.jsonl")
    subprocess.run([binary, "--headless", "--seed", "5", "--frames", "40000", "--keys", keys,
                    "--trace", trace], check=True, stdin=subprocess.DEVNULL)
    clear = next((json.loads(l)["frame"] for l in open(trace) if '"newwall"' in l), None)
    check(clear is not None, "the key script clears no wall within 40000 frames")
    # At the normal pace: a window cannot keep up a much faster one, and the audio would starve.
    s = record(x, "--frames", str(clear + 20), "--keys", keys)
    # Period by period: at 19 Hz one period is longer than any window would be.
    c = crossings(s, 0, len(s))
    periods = [(c[i], RATE / (c[i + 1] - c[i])) for i in range(len(c) - 1)]
    # The sweep's first periods: low and rising (a pair of crossings across a silent gap between
    # two hit tones can look low too, but not three times in a row, rising).
    start = next((periods[i][0] for i in range(len(periods) - 3)
                  if all(15 < f < 100 for _, f in periods[i:i + 3])
                  and periods[i][1] < periods[i + 1][1] < periods[i + 2][1]
                  and periods[i][1] < 40), None)
    check(start is not None, "no sweep starting near 19 Hz")
    # SDL's disk writer takes samples a little slower than real time, so now and then the host
    # drops a few to stay within a frame of the picture, and a period comes out short or long.
    # So the sweep is followed in the median of every 50 ms: it must rise in each.
    binlength = 0.050 * RATE
    bins = {}
    for t, f in periods:
        if t >= start:
            bins.setdefault(int((t - start) / binlength), []).append(f)
    medians = [sorted(bins[k])[len(bins[k]) // 2] for k in sorted(bins)]
    top = next((k for k, f in enumerate(medians) if f > 1150), None)
    check(top is not None, "the sweep never reaches 1150 Hz")
    check(all(b > a for a, b in zip(medians[:top], medians[1:top + 1])),
          "the sweep does not rise steadily")
    took = top * binlength / RATE
    check(1.55 < took < 1.95, f"the sweep took {took:.2f} s from 19 to 1150 Hz")
    print(f"ok: sweep from 19 Hz to 1150 Hz in {took:.2f} s")
