"""The speaker through SDL's disk audio writer, measured in the recording: a laser hit's
1200.38 Hz blip, silence between the tones, and the win sweep rising from 19 to 1199 Hz over
about 1.8 s."""
import json
import os
import struct
import subprocess
import sys
import tempfile

from xvfb import SKIP, Xvfb, check, hasplayfield

binary = sys.argv[1]
if not hasplayfield(binary):
    print("skipped: this build has no laser or win sweep yet")
    sys.exit(SKIP)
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


def spans(s, threshold=600, join=RATE // 200):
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

    # The sweep: find, headless, the first frame that clears a wall, then play up to it fast.
    keys = "1:k"
    trace = os.path.join(tmp, "sweep.jsonl")
    subprocess.run([binary, "--headless", "--seed", "5", "--frames", "40000", "--keys", keys,
                    "--trace", trace], check=True, stdin=subprocess.DEVNULL)
    clear = next((json.loads(l)["frame"] for l in open(trace) if '"newwall"' in l), None)
    check(clear is not None, "the key script clears no wall within 40000 frames")
    s = record(x, "--fps", "1000", "--frames", str(clear + 20), "--keys", keys)
    step = int(0.030 * RATE)  # 20 steps of the sweep
    freqs = [(i, frequency(s, i, i + step)) for i in range(0, len(s) - step, step // 2)]
    start = next((i for i, f in freqs if 15 < f < 40), None)
    check(start is not None, "no sweep starting near 19 Hz")
    top = next((i for i, f in freqs if i > start and f > 1150), None)
    check(top is not None, "the sweep never reaches 1150 Hz")
    rising = [f for i, f in freqs if start <= i <= top]
    check(all(b > a for a, b in zip(rising, rising[1:])), "the sweep does not rise steadily")
    took = (top - start) / RATE
    check(1.55 < took < 1.95, f"the sweep took {took:.2f} s from 19 to 1150 Hz")
    print(f"ok: sweep from 19 Hz to 1150 Hz in {took:.2f} s")
