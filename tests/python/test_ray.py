# SPDX-License-Identifier: MIT
"""pixelwall on Ray (from PyPI, in the venv that scripts/pyenv makes), on a local cluster of 2
CPUs that the tests start: an env built by its registered name inside a worker, as RLlib's env
runners build theirs (the module imported there, nothing of the env pickled), and an evaluation
sweep of many seeds across actors that each hold a VectorGame, whose per-game results equal a
local run's. Only seeds, names and small results cross between the processes."""
import hashlib
import os
import sys

import numpy as np
import pytest

ray = pytest.importorskip("ray")
gymnasium = pytest.importorskip("gymnasium")

import pixelwall  # noqa: E402

# Gymnasium imports the module before the colon in the process that makes the env.
ENV = "pixelwall.gym:pixelwall/Pixelwall-v0"


@pytest.fixture(scope="module")
def cluster():
    # This file is not on the workers' path: its actors go to them by value. The workers find
    # the module as this process does (the build tree, or the install).
    ray.cloudpickle.register_pickle_by_value(sys.modules[__name__])
    ray.init(num_cpus=2, include_dashboard=False, log_to_driver=False,
             runtime_env={"env_vars": {"PYTHONPATH": os.environ.get("PYTHONPATH", "")}})
    yield
    ray.shutdown()


def sample(env, seed, steps):
    """What a runner gives back of an episode: small figures, never the screens."""
    obs, _ = env.reset(seed=seed)
    actions = np.random.default_rng(seed).integers(0, 6, steps)
    total = 0.0
    for a in actions:
        obs, reward, terminated, truncated, info = env.step(int(a))
        total += reward
    return {"reward": total, "frame": int(info["frame"]), "score": int(info["score"]),
            "picture": hashlib.sha256(np.ascontiguousarray(obs).tobytes()).hexdigest()}


@ray.remote(num_cpus=0.5)
class Runner:
    """An env runner as RLlib has it: handed an env's name and its settings, it makes the env
    in its own process."""

    def __init__(self, name, settings):
        self.imported_before = "pixelwall" in sys.modules
        self.env = gymnasium.make(name, **settings)

    def where(self):
        return os.getpid(), self.imported_before, "pixelwall" in sys.modules

    def sample(self, seed, steps):
        return sample(self.env, seed, steps)


SETTINGS = {"obs": "gray_84", "repeat_action_probability": 0.25}


def test_an_env_made_by_name_in_a_worker_plays_as_it_does_here(cluster):
    runner = Runner.remote(ENV, SETTINGS)
    pid, before, after = ray.get(runner.where.remote())
    assert pid != os.getpid() and not before and after
    remote = ray.get([runner.sample.remote(seed, 400) for seed in (3, 2**32 + 5)])
    import pixelwall.gym  # noqa: F401  (registers the env here too)
    local = [sample(gymnasium.make(ENV, **SETTINGS), seed, 400) for seed in (3, 2**32 + 5)]
    assert remote == local


def sweep(seeds, steps):
    """Each seed's game played by a fixed policy: its reward, frames, score and last picture."""
    v = pixelwall.VectorGame(len(seeds), seeds=seeds, num_threads=2, frameskip=4, obs="gray_84")
    rngs = [np.random.default_rng(s) for s in seeds]
    totals = np.zeros(len(seeds))
    for _ in range(steps):
        obs, rewards, _, _, info = v.step(np.array([r.integers(0, 6) for r in rngs]))
        totals += rewards
    v.close()
    return [{"seed": s, "reward": float(totals[i]), "frame": int(info["frame"][i]),
             "score": int(info["score"][i]),
             "picture": hashlib.sha256(obs[i].tobytes()).hexdigest()}
            for i, s in enumerate(seeds)]


@ray.remote(num_cpus=0.5)
class Evaluator:
    def run(self, seeds, steps):
        return sweep(seeds, steps)


def test_a_sweep_across_actors_equals_a_local_run(cluster):
    seeds = list(range(1000, 1048))
    parts = [seeds[i::4] for i in range(4)]
    actors = [Evaluator.remote() for _ in parts]
    remote = ray.get([a.run.remote(p, 300) for a, p in zip(actors, parts)])
    remote = sorted((r for part in remote for r in part), key=lambda r: r["seed"])
    local = sorted((r for p in parts for r in sweep(p, 300)), key=lambda r: r["seed"])
    assert remote == local
    assert len({r["picture"] for r in local}) > 1  # the games differ: the sweep says something
