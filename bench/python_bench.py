# SPDX-License-Identifier: MIT
"""The Python module's speed: steps a second of Game and VectorGame as a learner's loop pays
for them (the Python loop included), the cost of the pictures made in C++, and what a random
agent scores. Prints one line per measure, "name<TAB>figure<TAB>unit"; scripts/bench makes
them a table. Run with PYTHONPATH=build/python."""
import os
import sys
import time

import numpy as np

import pixelwall

STEPS = int(os.environ.get("PIXELWALL_BENCH_STEPS", "400000"))
rng = np.random.default_rng(4711)
# Play, not idling: every action, the paddle's keys most, as an agent exploring would press.
actions = rng.choice(6, size=STEPS, p=[0.4, 0.2, 0.2, 0.1, 0.05, 0.05]).tolist()


def best(f, repeats=3):
    """The best of a few runs: the machine is shared, and a slow run says more of the others."""
    return max(f() for _ in range(repeats))


def game(copy=False, obs="indices", frameskip=1):
    """copy=False: the view of the game's memory (copy=False); True: the fresh array that
    step() hands out by default."""
    g = pixelwall.Game(4711, frameskip=frameskip, obs=obs, copy=copy)
    step = g.step
    n = STEPS if obs == "indices" else STEPS // 8
    t = time.perf_counter()
    for a in actions[:n]:
        step(a)
    return n / (time.perf_counter() - t)


def vector(n, threads, obs="indices", frameskip=1, batches=None, copy=False):
    v = pixelwall.VectorGame(n, seeds=100, threads=threads, frameskip=frameskip, obs=obs,
                             copy=copy)
    batches = batches or max(2000, STEPS // n)
    acts = rng.choice(6, size=(256, n), p=[0.4, 0.2, 0.2, 0.1, 0.05, 0.05])
    step = v.step
    t = time.perf_counter()
    for i in range(batches):
        step(acts[i & 255])
    rate = batches * n / (time.perf_counter() - t)
    v.close()
    return rate


def out(name, figure, unit):
    print(f"{name}\t{figure:.0f}\t{unit}", flush=True)


def main():
    g1 = best(game)
    out("python Game, zero-copy observation (copy=False)", g1, "steps/s")
    # What the fresh array costs at each kind of picture: steps a second with it and with the
    # view, one game and VectorGame(8) on 8 threads.
    for kind in pixelwall.OBSERVATIONS:
        out(f"python Game, {kind}, fresh array (default)", best(lambda: game(copy=True, obs=kind)),
            "steps/s")
        out(f"python VectorGame(8), 8 threads, {kind}, fresh batch (default)",
            best(lambda: vector(8, 8, obs=kind, copy=True, batches=STEPS // 40)), "steps/s")
    out("python Game, frameskip 4", best(lambda: game(frameskip=4)) * 4, "frames/s")
    rates = {}
    for threads in (1, 2, 4, 8):
        rates[threads] = best(lambda: vector(8, threads))
        out(f"python VectorGame(8), {threads} threads", rates[threads], "steps/s")
    out("python VectorGame(8), best / Game", max(rates.values()) / g1 * 1000, "per mille")
    out("python VectorGame(64), 8 threads", best(lambda: vector(64, 8)), "steps/s")
    out("python VectorGame(64), 8 threads, frameskip 4", best(lambda: vector(64, 8, frameskip=4)) * 4,
        "frames/s")
    for kind in (k for k in pixelwall.OBSERVATIONS if k != "indices"):  # its view is g1's
        out(f"python VectorGame(8), 8 threads, {kind}, view",
            best(lambda: vector(8, 8, obs=kind, batches=STEPS // 40)), "steps/s")
        out(f"python Game, {kind}, view", best(lambda: game(obs=kind)), "steps/s")
    # Every action alike: the second ball is bought a sixth of the time, and it costs a point a
    # frame, so what the score says is less than what was won.
    g = pixelwall.Game(4711)
    won = 0.0
    for a in np.random.default_rng(1).integers(0, 6, size=10000).tolist():
        reward = g.step(a)[1]
        won += max(reward, 0.0)
    out("python random agent, 10,000 steps (seed 4711): score", g.score, "points")
    out("python random agent, 10,000 steps (seed 4711): points won", won, "points")
    out("cores", os.cpu_count(), "")


if __name__ == "__main__":
    sys.exit(main())
