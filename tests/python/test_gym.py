# SPDX-License-Identifier: MIT
"""pixelwall.gym: nothing registered without Gymnasium (Debian 12 packages none), and with it
the environment and its vector form under pixelwall/Pixelwall-v0.

Gymnasium cannot be installed here, so the second test gives the module a small stand-in with
Gymnasium's registration, spaces and base classes as its documentation describes them: it shows
that the registration and the classes' wiring work, not Gymnasium's own checks."""
import os
import subprocess
import sys
import textwrap

STAND_IN = {
    "gymnasium/__init__.py": """
        import importlib
        from . import spaces, vector
        registry = {}
        class Env:
            def reset(self, *, seed=None, options=None):
                self.seeded = seed
        def register(id, entry_point, vector_entry_point=None, **kwargs):
            registry[id] = (entry_point, vector_entry_point)
        def _load(name):
            module, attr = name.split(":")
            return getattr(importlib.import_module(module), attr)
        def make(id, **kwargs):
            return _load(registry[id][0])(**kwargs)
        def make_vec(id, num_envs=1, vectorization_mode=None, **kwargs):
            assert vectorization_mode == "vector_entry_point"
            return _load(registry[id][1])(num_envs, **kwargs)
    """,
    "gymnasium/spaces.py": """
        import numpy as np
        class Box:
            def __init__(self, low, high, shape, dtype):
                self.low, self.shape, self.dtype = low, tuple(shape), dtype
                self.high = np.full(shape, high, dtype)
            def contains(self, x):
                return x.shape == self.shape and x.dtype == self.dtype and (x <= self.high).all()
        class Discrete:
            def __init__(self, n):
                self.n = n
        class MultiDiscrete:
            def __init__(self, nvec):
                self.nvec = nvec
    """,
    "gymnasium/vector/__init__.py": """
        import enum
        class AutoresetMode(enum.Enum):
            NEXT_STEP = "NextStep"
        class VectorEnv:
            def close(self, **kwargs):
                self.close_extras(**kwargs)
    """,
}


def run(code, path):
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=dict(os.environ, PYTHONPATH=path), timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_without_gymnasium_nothing_is_registered():
    out = run("""
        import sys, pixelwall.gym
        print(pixelwall.gym.AVAILABLE, "gymnasium" in sys.modules, pixelwall.Game(7).step(0)[1])
    """, os.environ["PYTHONPATH"])
    assert out.split() == ["False", "False", "0.0"]


def test_with_gymnasium_the_environment_and_its_vector_form_are_registered(tmp_path):
    for name, text in STAND_IN.items():
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text(textwrap.dedent(text))
    out = run("""
        import gymnasium, numpy as np, pixelwall, pixelwall.gym
        assert pixelwall.gym.AVAILABLE
        env = gymnasium.make("pixelwall/Pixelwall-v0", frameskip=4, render_mode="rgb_array")
        obs, info = env.reset(seed=7)
        assert env.observation_space.contains(obs) and env.action_space.n == 6
        obs, reward, terminated, truncated, info = env.step(pixelwall.RIGHT)
        assert info["frame"] == 4 and env.render().shape == (480, 640, 3)
        vec = gymnasium.make_vec("pixelwall/Pixelwall-v0", num_envs=3,
                                 vectorization_mode="vector_entry_point", obs="indices_half")
        assert vec.metadata["autoreset_mode"].value == "NextStep"
        obs, info = vec.reset(seed=10)
        obs, rewards, terminated, truncated, info = vec.step(np.array([1, 2, 3]))
        assert vec.observation_space.contains(obs) and vec.single_observation_space.shape == (240, 320)
        vec.close()
        import importlib; importlib.reload(pixelwall.gym)  # registering twice is harmless
        print(sorted(gymnasium.registry))
    """, f"{tmp_path}:{os.environ['PYTHONPATH']}")
    assert out.strip() == "['pixelwall/Pixelwall-v0']"
