# SPDX-License-Identifier: MIT
"""VectorGame's asynchronous form, as EnvPool has it: each game plays the native program's
game whatever the batching (its trace byte for byte, its last picture pixel for pixel), the
synchronous form answers the same calls, and what cannot be done is refused, never a hang."""
import os
import subprocess
import sys

import numpy as np
import pytest

import pixelwall
from test_exact import keyscript, random_actions

SEEDS = [4711, 7, 0, 65535, 123]
STEPS = 300  # STEPS * len(SEEDS) is a multiple of every batch size below


def play_async(tmp_path, batch, frameskip, threads):
    """Every game its own script, sent as each comes back, until each is truncated at the end of
    its script (and started anew: a trace ends with its game); the traces and last pictures."""
    scripts = [random_actions(s + 20, STEPS) for s in SEEDS]
    v = pixelwall.VectorGame(len(SEEDS), seeds=SEEDS, num_threads=threads, frameskip=frameskip,
                             max_frames=STEPS * frameskip, batch_size=batch)
    assert v.batch_size == batch and v.num_threads == threads
    for i in range(len(SEEDS)):
        v.trace(i, str(tmp_path / f"a{i}.trace"))
    done = [0] * len(SEEDS)
    last = [None] * len(SEEDS)
    v.send([s[0] for s in scripts], env_id=range(len(SEEDS)))
    while any(x is None for x in last):
        obs, rewards, terminated, truncated, info = v.recv()
        ids = info["env_id"]
        assert obs.shape[0] == len(ids) == batch and ids.dtype == np.int32
        for k, i in enumerate(ids):
            done[i] += 1
            if done[i] <= STEPS:
                assert info["frame"][k] == done[i] * frameskip
                assert truncated[k] == (done[i] == STEPS)
            if done[i] == STEPS:
                last[i] = obs[k].copy()
        v.send([scripts[i][done[i]] if done[i] < STEPS else 0 for i in ids], ids)
    v.close()
    return scripts, last


@pytest.mark.parametrize("batch,frameskip,threads", [(1, 1, 2), (2, 4, 3), (3, 1, 4)])
def test_each_game_of_a_batch_plays_the_native_game(batch, frameskip, threads, native, tmp_path):
    scripts, last = play_async(tmp_path, batch, frameskip, threads)
    for i, seed in enumerate(SEEDS):
        trace, shot = native.run(seed=seed, frames=STEPS * frameskip,
                                 keys=keyscript(scripts[i], frameskip))
        assert (tmp_path / f"a{i}.trace").read_bytes() == trace, f"game {i}"
        np.testing.assert_array_equal(last[i], shot, err_msg=f"game {i}")


def test_the_synchronous_form_answers_async_reset_send_and_recv():
    acts = random_actions(5, 40).reshape(10, 4)
    a = pixelwall.VectorGame(4, seeds=30, frameskip=2)
    b = pixelwall.VectorGame(4, seeds=30, frameskip=2)
    first, info = a.reset()
    b.async_reset()
    obs, rewards, terminated, truncated, binfo = b.recv()
    np.testing.assert_array_equal(obs, first)
    assert binfo["env_id"].tolist() == [0, 1, 2, 3] and not rewards.any()
    for step in acts:
        want = a.step(step)
        b.send(step)
        got = b.recv()
        for x, y in zip(want[:4], got[:4]):
            np.testing.assert_array_equal(x, y)
        for key in want[4]:
            np.testing.assert_array_equal(want[4][key], got[4][key], err_msg=key)
    with pytest.raises(ValueError, match="every game"):
        b.send([0, 0], env_id=[0, 1])
    with pytest.raises(RuntimeError, match="send"):
        b.recv()


def test_an_action_goes_to_the_game_its_env_id_names_in_the_synchronous_form():
    # As EnvPool has it: actions[k] is the action of game env_id[k], whatever their order.
    order = [2, 0, 3, 1]
    games = [pixelwall.VectorGame(4, seeds=30) for _ in range(3)]
    for step in random_actions(9, 120).reshape(30, 4):
        given = step[order]  # game order[k]'s action at k
        games[0].step(step)
        games[1].step(given, env_id=order)
        games[2].send(given, env_id=order)
        games[2].recv()
    for g in games[1:]:
        np.testing.assert_array_equal(g.obs, games[0].obs)
        assert g.seeds == games[0].seeds and [g.state(i) for i in range(4)] == [
            games[0].state(i) for i in range(4)]


def test_the_async_form_refuses_what_it_cannot_do():
    with pytest.raises(ValueError, match="batch_size"):
        pixelwall.VectorGame(4, batch_size=5)
    with pytest.raises(ValueError, match="batch_size"):
        pixelwall.VectorGame(4, batch_size=0)
    v = pixelwall.VectorGame(4, seeds=1, batch_size=2, num_threads=2)
    with pytest.raises(RuntimeError, match="env_id"):
        v.send([0, 0])  # no batch received yet to send to
    v.async_reset()
    cases = [
        (lambda: v.send([1], env_id=[0]), ValueError, "in flight"),
        (lambda: v.state(0), RuntimeError, "in flight"),
        (lambda: v.seeds, RuntimeError, "in flight"),
    ]
    for call, error, message in cases:
        with pytest.raises(error, match=message):
            call()
    obs, *_, info = v.recv()
    ids = info["env_id"].tolist()
    assert len(set(ids)) == 2
    v.state(ids[0])  # received: free to read
    with pytest.raises(ValueError, match="twice"):
        v.send([1, 1], env_id=[ids[0], ids[0]])
    for bad in ([4], np.array([4], np.int32), np.array([-1]), np.array([0.5])):
        with pytest.raises(ValueError, match="from 0 to 3"):
            v.send([1], env_id=bad)
    v.recv()
    # Nothing in flight is left to make a batch: an error, not a wait for ever.
    with pytest.raises(RuntimeError, match="only 0"):
        v.recv()
    v.send([1, 2])  # to the last batch received
    v.close()  # waits for what is in flight


def test_games_in_flight_at_close_or_at_a_fork_end_at_once():
    # Run apart, with a deadline, so that a hang fails here instead of stopping the suite.
    code = (
        "import os, numpy as np, pixelwall\n"
        "for i in range(50):\n"
        "    v = pixelwall.VectorGame(6, seeds=i, batch_size=2, num_threads=3, frameskip=4)\n"
        "    v.async_reset()\n"
        "    if i % 2: v.close()\n"
        "v = pixelwall.VectorGame(6, seeds=1, batch_size=2, num_threads=3)\n"
        "v.async_reset()\n"
        "pid = os.fork()\n"
        "if pid == 0:\n"
        "    w = pixelwall.VectorGame(6, seeds=1, batch_size=2, num_threads=3)\n"
        "    w.async_reset(); w.recv(); w.close()\n"
        "    v.async_reset(); info = v.recv()[-1]; v.send([1, 1], info['env_id']); v.recv()\n"
        "    v.close()\n"
        "    os._exit(0)\n"
        "_, status = os.waitpid(pid, 0)\n"
        "assert status == 0, status\n"
        "v.recv(); v.close()\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
