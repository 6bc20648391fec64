# SPDX-License-Identifier: MIT
"""pixelwall at scale beside its peers, in one run on one machine: frames a second of one game
and of batches on 1 to 15 threads, against ALE's Breakout (ale-py, one env through Gymnasium
and its vector form) and EnvPool's Breakout-v5 (synchronous and asynchronous), all at four
frames a step with 84 x 84 grayscale observations where both offer them. The peers are another
game, only measured here. Prints a table with the targets; run by scripts/bench with the
venv it makes (PYTHONPATH=build/python)."""
import os
import sys
import time

# NumPy's wheel brings its own OpenBLAS, whose threads (one a core) spin for a second or two
# after the import: nothing here multiplies matrices, and the first figures would share the
# cores with them.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

import pixelwall  # noqa: E402

SKIP = 4
GAMES = 256
THREADS = [t for t in (1, 2, 4, 8, 15) if t <= len(os.sched_getaffinity(0))]
SECONDS = float(os.environ.get("PIXELWALL_BENCH_SECONDS", "1.5"))
rng = np.random.default_rng(4711)


def load():
    return os.getloadavg()[0]


def timed(step, per_call):
    """Calls step() for SECONDS after a warm-up; returns the steps a second it made."""
    for _ in range(3):
        step()
    calls, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < SECONDS:
        step()
        calls += 1
    return calls * per_call / elapsed


def best(f, repeats=2):
    """The best of a few runs: on a shared machine a slow run says more of the others."""
    return max(f() for _ in range(repeats))


def paired(f, g, repeats=3):
    """The best of a few runs of each, taken in turns, so that the two figures see the same
    machine: the others' work comes and goes over a run of the bench."""
    a = b = 0.0
    for _ in range(repeats):
        a, b = max(a, f()), max(b, g())
    return a, b


# The 84 x 84 grey picture, as the peers give theirs; PIXELWALL_BENCH_OBS names another.
OBS = os.environ.get("PIXELWALL_BENCH_OBS", "gray_84")


def pixelwall_game():
    g = pixelwall.Game(4711, frameskip=SKIP, obs=OBS)
    actions = iter(rng.integers(0, 6, 10_000_000).tolist())
    step = g.step
    return timed(lambda: step(next(actions)), 1)


def syncrate(env, actions, n):
    """Steps all n games of env together, each call, and returns the game steps a second;
    pixelwall's VectorGame, ALE's vector form and EnvPool's synchronous form share the form."""
    acts = rng.integers(0, actions, (64, n))
    k = iter(range(1 << 62))
    rate = timed(lambda: env.step(acts[next(k) & 63]), n)
    env.close()
    return rate


def pixelwall_vector(threads, n=GAMES):
    v = pixelwall.VectorGame(n, seeds=100, num_threads=threads, frameskip=SKIP, obs=OBS)
    return syncrate(v, 6, n)


def asyncrate(pool, actions, batch):
    """Steps pool in EnvPool's asynchronous form (recv the first batch to finish, send their
    next actions) and returns the game steps a second; pixelwall and EnvPool share the form."""
    pool.async_reset()
    acts = rng.integers(0, actions, (64, batch))
    k = iter(range(1 << 62))

    def step():
        info = pool.recv()[-1]
        pool.send(acts[next(k) & 63], info["env_id"])
    rate = timed(step, batch)
    pool.close()
    return rate


def pixelwall_async(threads, n=GAMES):
    batch = n // 2
    v = pixelwall.VectorGame(n, seeds=100, num_threads=threads, frameskip=SKIP, obs=OBS,
                             batch_size=batch)
    return asyncrate(v, 6, batch)


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def at_scale(n=1024, steps=300):
    """What n games cost: memory a game after some play, and the time to make and reset them."""
    before = rss()
    start = time.perf_counter()
    v = pixelwall.VectorGame(n, seeds=1, frameskip=SKIP, obs=OBS)
    made = time.perf_counter() - start
    start = time.perf_counter()
    v.reset(seed=5)
    reset = time.perf_counter() - start
    acts = rng.integers(0, 6, (64, n))
    for i in range(steps):
        v.step(acts[i & 63])
    used = rss() - before
    v.close()
    return made, reset, used


def ale_game():
    import gymnasium
    env = gymnasium.make("ALE/Breakout-v5", frameskip=SKIP, repeat_action_probability=0,
                         obs_type="grayscale")
    env.reset(seed=0)
    actions = iter(rng.integers(0, 4, 10_000_000).tolist())

    def step():
        _, _, terminated, truncated, _ = env.step(next(actions))
        if terminated or truncated:
            env.reset()
    rate = timed(step, 1)
    env.close()
    return rate


def ale_vector(threads, n=GAMES):
    import gymnasium
    env = gymnasium.make_vec("ALE/Breakout-v5", num_envs=n, frameskip=SKIP,
                             repeat_action_probability=0, stack_num=1, num_threads=threads)
    env.reset(seed=0)
    return syncrate(env, 4, n)


def envpool_make(threads, n, batch):
    import envpool
    return envpool.make("Breakout-v5", env_type="gymnasium", num_envs=n, batch_size=batch,
                        num_threads=threads, stack_num=1, repeat_action_probability=0,
                        frame_skip=SKIP)


def envpool_sync(threads, n=GAMES):
    env = envpool_make(threads, n, n)
    env.reset()
    return syncrate(env, 4, n)


def envpool_async(threads, n=GAMES):
    batch = n // 2
    return asyncrate(envpool_make(threads, n, batch), 4, batch)


def versions():
    from importlib.metadata import version
    found = []
    for name in ("ale-py", "envpool", "gymnasium", "numpy"):
        try:
            found.append(f"{name} {version(name)}")
        except Exception:
            found.append(f"{name} missing")
    return ", ".join(found)


def main():
    import ale_py
    import gymnasium
    gymnasium.register_envs(ale_py)
    cores = len(os.sched_getaffinity(0))
    print(f"Python at scale: {SKIP} frames a step, {cores} cores allowed, shared with other work; "
          f"{versions()}")
    print(f"pixelwall's observations: obs={OBS!r}; ALE's one env: 210 x 160 grayscale; "
          "ALE's vector form and EnvPool: 84 x 84 grayscale, one frame (stack_num=1)")
    line = "{:<54} {:>14} {:>12} {:>6}   {}"
    print(line.format("measure", "frames/s", "steps/s", "load", "target"))

    def row(name, steps, target=""):
        print(line.format(name, f"{steps * SKIP:,.0f}", f"{steps:,.0f}",
                          f"{load():.1f}", target), flush=True)

    game = best(pixelwall_game)
    row(f"pixelwall Game, obs={OBS}", game)
    ale = ale_game()
    row("ALE Breakout-v5, one env (gymnasium.make)", ale)
    print(line.format("  pixelwall Game / ALE one env", "", f"{game / ale:.1f} x", "", ""))

    for threads in THREADS:
        pw, pwa = paired(lambda: pixelwall_vector(threads), lambda: pixelwall_async(threads))
        if threads <= 8:
            want = 0.7 * threads * game
            target = f">= {want:,.0f} steps/s (0.7 x T x Game) " + (
                "(met)" if pw >= want else "(NOT MET)")
        else:
            target = f"{pw / game / threads:.2f} x Game a thread (no target past 8)"
        row(f"pixelwall VectorGame({GAMES}), {threads} threads", pw, target)
        print(line.format("  a thread against one Game", "", f"{pw / game / threads:.2f} x", "",
                          ""))
        vec = ale_vector(threads)
        row(f"ALE vector form ({GAMES} envs), {threads} threads", vec)
        sync = envpool_sync(threads)
        row(f"EnvPool sync ({GAMES} envs), {threads} threads", sync)
        asyn = envpool_async(threads)
        row(f"EnvPool async ({GAMES} envs, batches of {GAMES // 2}), {threads} threads", asyn)
        row(f"pixelwall async ({GAMES} games, batches of {GAMES // 2}), {threads} threads", pwa,
            f">= sync ({pwa / pw:.2f} x) " + ("(met)" if pwa >= pw else "(NOT MET)"))
        print(line.format("  pixelwall / ALE vector / EnvPool sync", "",
                          f"{pw / vec:.0f} / {pw / sync:.0f} x", "", ""))
        print(line.format("  pixelwall async / EnvPool async", "", f"{pwa / asyn:.0f} x", "", ""))

    made, reset, used = at_scale()
    budget = 512 << 20
    print(line.format("VectorGame(1024): memory after 300 steps", f"{used / 2**20:,.0f} MB",
                      f"{used / 1024 / 1024:,.0f} KB a game", f"{load():.1f}",
                      "<= 512 MB " + ("(met)" if used <= budget else "(NOT MET)")))
    print(line.format("VectorGame(1024): made / reset", f"{made * 1000:,.0f} ms",
                      f"{reset * 1000:,.0f} ms", f"{load():.1f}",
                      "<= 1000 / 250 ms " + ("(met)" if made <= 1 and reset <= 0.25
                                             else "(NOT MET)")))


if __name__ == "__main__":
    sys.exit(main())
