# SPDX-License-Identifier: MIT
"""No crash and no hang from Python: a close from another thread while the games step, a pool
dropped or closed or used in a forked child, Python code run while an argument is read that
closes the games. Each case runs in a child process with a deadline, so that a crash or a hang
fails its test instead of the suite."""
import json
import subprocess
import sys
import textwrap

import pytest


def run(code, timeout=120):
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, timeout=timeout)
    assert done.returncode == 0, f"status {done.returncode}: {done.stderr[-3000:]}"
    return done.stdout


def test_close_from_another_thread_while_stepping_waits_and_tears_no_trace(tmp_path):
    out = run(f"""
        import threading, numpy as np, pixelwall
        refused = closed = 0
        for round in range(10):
            v = pixelwall.VectorGame(64, seeds=round, threads=4, frameskip=20, max_frames=2000)
            v.trace(0, "{tmp_path}/t%d" % round)
            go = threading.Event()
            def stepper():
                global refused
                go.set()
                try:
                    while True:
                        v.step(np.ones(64, np.int64))
                except RuntimeError as e:
                    assert "closed" in str(e), e
                    refused += 1
            t = threading.Thread(target=stepper)
            t.start()
            go.wait()
            v.close()
            closed += 1
            t.join()
        print(refused, closed)
    """)
    refused, closed = map(int, out.split())
    assert closed == 10 and refused == 10
    for round in range(10):
        frames = [json.loads(line)["frame"] for line in (tmp_path / f"t{round}").read_text().splitlines()]
        # The frames in order, each once, from the first; a game that reached its limit begins
        # again from 1 after its autoreset.
        for a, b in zip(frames, frames[1:]):
            assert b == a + 1 or (a == 2000 and b == 1), (round, a, b)


@pytest.mark.parametrize("threads", [2, 4, 8])
def test_a_forked_child_drops_closes_and_uses_vector_games(threads):
    out = run(f"""
        import os, numpy as np, pixelwall
        dropped = pixelwall.VectorGame(8, seeds=1, threads={threads})
        closed = pixelwall.VectorGame(8, seeds=2, threads={threads})
        used = pixelwall.VectorGame(8, seeds=3, threads={threads})
        used.step(np.zeros(8, np.int64))
        pid = os.fork()
        if pid == 0:
            del dropped
            closed.close()
            a = used.step(np.full(8, 2))[0]
            fresh = pixelwall.VectorGame(8, seeds=3, threads={threads})
            fresh.step(np.zeros(8, np.int64))
            b = fresh.step(np.full(8, 2))[0]
            fresh.close()
            os._exit(0 if np.array_equal(a, b) else 3)
        _, status = os.waitpid(pid, 0)
        # The parent's games go on as if no child had been.
        print(status, used.step(np.full(8, 2))[4]["frame"].tolist())
        dropped.close(); closed.close(); used.close()
    """, timeout=60)
    status, frames = out.split(" ", 1)
    assert status == "0" and frames.strip() == str([2] * 8)


# What runs while an argument is read: Python code that closes the games, as an __index__ or an
# __array__ may. The call must then say the games are closed.
CLOSERS = {
    "Game.step": ("g = pixelwall.Game(1)", "g.step(Closer(g))"),
    "Game.reset": ("g = pixelwall.Game(1)", "g.reset(seed=Closer(g))"),
    "Game.trace": ("g = pixelwall.Game(1)", "g.trace(Closer(g))"),
    "VectorGame.step": ("g = pixelwall.VectorGame(4, threads=2)", "g.step(Closer(g))"),
    "VectorGame.reset": ("g = pixelwall.VectorGame(4, threads=2)", "g.reset(seed=[1, 2, Closer(g), 4])"),
    "VectorGame.keys": ("g = pixelwall.VectorGame(4, threads=2)", "g.keys(Closer(g), 'j')"),
}


@pytest.mark.parametrize("case", CLOSERS)
def test_games_closed_while_an_argument_is_read_say_so(case):
    make, call = CLOSERS[case]
    out = run(f"""
        import numpy as np, pixelwall
        class Closer:
            def __init__(self, g): self.g = g
            def __index__(self): self.g.close(); return 1
            def __array__(self, dtype=None, copy=None): self.g.close(); return np.zeros(4, np.int64)
            def __fspath__(self): self.g.close(); return "unused"
        {make}
        try:
            {call}
            print("no error")
        except RuntimeError as e:
            print(e)
    """)
    assert "closed" in out, out


def test_a_vector_game_stepped_from_many_threads_at_once_is_never_stepped_twice():
    out = run("""
        import threading, numpy as np, pixelwall
        v = pixelwall.VectorGame(32, seeds=5, threads=4)
        errors = []
        def stepper():
            for _ in range(300):
                try:
                    v.step(np.zeros(32, np.int64))
                except RuntimeError as e:
                    errors.append(str(e))
        ts = [threading.Thread(target=stepper) for _ in range(4)]
        for t in ts: t.start()
        for t in ts: t.join()
        assert all("another thread is stepping" in e for e in errors), errors[:3]
        frames = v.state(0)["frame"]
        v.close()
        print(frames + len(errors))
    """)
    assert int(out) == 1200
