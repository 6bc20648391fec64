# SPDX-License-Identifier: MIT
"""Gymnasium's registration of pixelwall, where Gymnasium is installed.

``import pixelwall.gym`` registers ``pixelwall/Pixelwall-v0`` (``gymnasium.make``) with its
vector form (``gymnasium.make_vec(..., vectorization_mode="vector_entry_point")``, which is
:class:`pixelwall.VectorGame` itself, stepping its games on C++ threads). Without Gymnasium it
registers nothing and ``AVAILABLE`` is False; :class:`pixelwall.Game` and
:class:`pixelwall.VectorGame` follow Gymnasium's conventions without it.
"""
import numpy as np

from ._pixelwall import Game, VectorGame, PALETTE

ENV_ID = "pixelwall/Pixelwall-v0"

try:
    import gymnasium
    from gymnasium import spaces
except ImportError:  # Debian 12 has no Gymnasium package: the plain classes stand alone
    gymnasium = None

AVAILABLE = gymnasium is not None

_SHAPES = {"indices": (480, 640), "indices_half": (240, 320), "rgb": (480, 640, 3),
           "rgb_half": (240, 320, 3)}


def _picture_space(obs):
    if obs not in _SHAPES:
        raise ValueError(f"obs is one of {', '.join(map(repr, _SHAPES))}, not {obs!r}")
    high = 15 if obs.startswith("indices") else 255
    return spaces.Box(0, high, _SHAPES[obs], np.uint8)


if AVAILABLE:
    from gymnasium.vector import VectorEnv

    try:
        from gymnasium.vector import AutoresetMode
        _NEXT_STEP = AutoresetMode.NEXT_STEP
    except ImportError:  # Gymnasium before 1.1 names no modes; next-step is its only one
        _NEXT_STEP = "NextStep"

    class PixelwallEnv(gymnasium.Env):
        """One game: Discrete(6) actions (NOOP, LEFT, RIGHT, FIRE, BUY_BALL, BALL_OFF) and the
        screen's colour indices as observations (see :class:`pixelwall.Game`)."""

        metadata = {"render_modes": ["rgb_array"], "render_fps": 60}

        def __init__(self, frameskip=1, max_frames=0, obs="indices", render_mode=None):
            self.observation_space = _picture_space(obs)
            self.action_space = spaces.Discrete(6)
            self.render_mode = render_mode
            self.game = Game(None, frameskip=frameskip, max_frames=max_frames, obs=obs)

        def reset(self, *, seed=None, options=None):
            super().reset(seed=seed)
            return self.game.reset(seed=seed)

        def step(self, action):
            return self.game.step(action)

        def render(self):
            if self.render_mode != "rgb_array":
                return None
            if self.game.obs_type.startswith("indices"):
                return PALETTE[self.game.obs]
            return np.array(self.game.obs)

        def close(self):
            self.game.close()

    class PixelwallVectorEnv(VectorEnv):
        """n games stepped together by :class:`pixelwall.VectorGame`, with next-step autoreset."""

        metadata = {"render_modes": [], "autoreset_mode": _NEXT_STEP}

        def __init__(self, num_envs, frameskip=1, max_frames=0, obs="indices", threads=None,
                     **_ignored):
            self.games = VectorGame(num_envs, threads=threads, frameskip=frameskip,
                                    max_frames=max_frames, obs=obs)
            self.num_envs = num_envs
            self.single_observation_space = _picture_space(obs)
            self.single_action_space = spaces.Discrete(6)
            self.observation_space = spaces.Box(0, self.single_observation_space.high.max(),
                                                (num_envs,) + _SHAPES[obs], np.uint8)
            self.action_space = spaces.MultiDiscrete(np.full(num_envs, 6))

        def reset(self, *, seed=None, options=None):
            return self.games.reset(seed=seed)

        def step(self, actions):
            return self.games.step(actions)

        def close_extras(self, **kwargs):
            self.games.close()

    if ENV_ID not in gymnasium.registry:
        gymnasium.register(ENV_ID, entry_point="pixelwall.gym:PixelwallEnv",
                           vector_entry_point="pixelwall.gym:PixelwallVectorEnv")
