# SPDX-License-Identifier: MIT
"""Gymnasium's registration of pixelwall, where Gymnasium is installed.

``import pixelwall.gym`` registers two envs (``gymnasium.make``), each with its vector form
(``gymnasium.make_vec(..., vectorization_mode="vector_entry_point")``, which is
:class:`pixelwall.VectorGame` itself, stepping its games on C++ threads). Without Gymnasium it
registers nothing and ``AVAILABLE`` is False; :class:`pixelwall.Game` and
:class:`pixelwall.VectorGame` follow Gymnasium's conventions without it.

``pixelwall/Pixelwall-v1`` follows the Arcade Learning Environment's v5 envs: 4 frames a step,
sticky actions with a chance of 0.25, and episodes truncated at 108,000 frames (30 minutes of
play at 60 frames a second: 27,000 steps of 4 frames). ``pixelwall/Pixelwall-v0`` is the env
as it was first registered, the exact game a frame a step with nothing random in it, now also
truncated at 108,000 frames. Every setting is a keyword of ``make`` and ``make_vec``:
``frameskip``, ``repeat_action_probability``, ``max_frames`` (0: no limit), ``noop_max``,
``walls``, ``obs``, ``render_mode``, ``max_episode_steps``.
"""
import numpy as np

from ._pixelwall import Game, VectorGame, PALETTE

# The registered envs and their settings. A registered env's settings are never changed under
# its name, so that results reported for it stay comparable: new settings take a new version.
REGISTERED = {
    # The exact game, a frame a step; its episodes end as every registered env's do.
    "pixelwall/Pixelwall-v0": {"frameskip": 1, "repeat_action_probability": 0.0,
                               "max_frames": 108_000, "noop_max": 0, "walls": 0, "obs": "indices"},
    # As ALE's v5 envs are set.
    "pixelwall/Pixelwall-v1": {"frameskip": 4, "repeat_action_probability": 0.25,
                               "max_frames": 108_000, "noop_max": 0, "walls": 0, "obs": "indices"},
}
ENV_ID = "pixelwall/Pixelwall-v1"  # the one to start with
DEFAULTS = REGISTERED[ENV_ID]

try:
    import gymnasium
    from gymnasium import spaces
except ImportError:  # Debian 12 has no Gymnasium package: the plain classes stand alone
    gymnasium = None

AVAILABLE = gymnasium is not None

_SHAPES = {"indices": (480, 640), "indices_half": (240, 320), "rgb": (480, 640, 3),
           "rgb_half": (240, 320, 3), "gray_84": (84, 84)}


def _picture_space(obs, batch=None):
    if obs not in _SHAPES:
        raise ValueError(f"obs is one of {', '.join(map(repr, _SHAPES))}, not {obs!r}")
    high = 15 if obs.startswith("indices") else 255
    shape = _SHAPES[obs] if batch is None else (batch,) + _SHAPES[obs]
    return spaces.Box(0, high, shape, np.uint8)


def _render_mode(mode):
    if mode not in (None, "rgb_array"):
        raise ValueError(f"render_mode is None or 'rgb_array', not {mode!r}")
    return mode


if AVAILABLE:
    from gymnasium.vector import VectorEnv

    try:
        from gymnasium.vector import AutoresetMode
        _NEXT_STEP = AutoresetMode.NEXT_STEP
    except ImportError:  # Gymnasium before 1.1 names no modes; next-step is its only one
        _NEXT_STEP = "NextStep"

    class PixelwallEnv(gymnasium.Env):
        """One game: Discrete(6) actions (NOOP, LEFT, RIGHT, FIRE, BUY_BALL, BALL_OFF) and the
        chosen picture as observations (see :class:`pixelwall.Game`). ``reset(seed=s)`` seeds
        both the game (its seed, its sticky actions and no-op start) and ``np_random``."""

        metadata = {"render_modes": ["rgb_array"], "render_fps": 60}

        def __init__(self, frameskip=DEFAULTS["frameskip"],
                     repeat_action_probability=DEFAULTS["repeat_action_probability"],
                     max_frames=DEFAULTS["max_frames"], noop_max=DEFAULTS["noop_max"],
                     walls=DEFAULTS["walls"], obs=DEFAULTS["obs"], render_mode=None, copy=True):
            self.observation_space = _picture_space(obs)
            self.action_space = spaces.Discrete(6)
            self.render_mode = _render_mode(render_mode)
            self.game = Game(None, frameskip=frameskip, max_frames=max_frames, obs=obs, copy=copy,
                             repeat_action_probability=repeat_action_probability,
                             noop_max=noop_max, walls=walls)
            self.metadata = dict(self.metadata, render_fps=60 / frameskip)

        def reset(self, *, seed=None, options=None):
            super().reset(seed=seed)
            return self.game.reset(seed=seed)

        def step(self, action):
            return self.game.step(action)

        def render(self):
            if self.render_mode != "rgb_array":
                return None
            return PALETTE[self.game.screen()]

        def close(self):
            self.game.close()

    class PixelwallVectorEnv(VectorEnv):
        """n games stepped together by :class:`pixelwall.VectorGame`, with next-step autoreset:
        the same games, step for step, as ``SyncVectorEnv`` of ``PixelwallEnv`` with the same
        settings and seeds. ``max_episode_steps`` truncates each game's episode after that many
        steps, as ``TimeLimit`` does for the single form."""

        metadata = {"render_modes": ["rgb_array"], "render_fps": 60, "autoreset_mode": _NEXT_STEP}

        def __init__(self, num_envs, frameskip=DEFAULTS["frameskip"],
                     repeat_action_probability=DEFAULTS["repeat_action_probability"],
                     max_frames=DEFAULTS["max_frames"], noop_max=DEFAULTS["noop_max"],
                     walls=DEFAULTS["walls"], obs=DEFAULTS["obs"], render_mode=None, copy=True,
                     max_episode_steps=None, disable_env_checker=None, threads=None):
            # disable_env_checker: make_vec passes on what make takes; no checker wraps this.
            if max_episode_steps is not None and (isinstance(max_episode_steps, bool) or
                                                  not isinstance(max_episode_steps, int) or
                                                  max_episode_steps < 1 and max_episode_steps != -1):
                raise ValueError("max_episode_steps is a whole number of steps from 1, or None, "
                                 f"not {max_episode_steps!r}")
            steps = 0 if max_episode_steps in (None, -1) else max_episode_steps
            self.render_mode = _render_mode(render_mode)
            self.games = VectorGame(num_envs, threads=threads, frameskip=frameskip,
                                    max_frames=max_frames, obs=obs, copy=copy,
                                    repeat_action_probability=repeat_action_probability,
                                    noop_max=noop_max, max_steps=steps, walls=walls)
            self.num_envs = num_envs
            self.single_observation_space = _picture_space(obs)
            self.single_action_space = spaces.Discrete(6)
            self.observation_space = _picture_space(obs, num_envs)
            self.action_space = spaces.MultiDiscrete(np.full(num_envs, 6))
            self.metadata = dict(self.metadata, render_fps=60 / frameskip)

        def reset(self, *, seed=None, options=None):
            # np_random as VectorEnv seeds it: from the one seed, or the first of a list.
            first = seed[0] if isinstance(seed, (list, tuple)) and len(seed) else seed
            super().reset(seed=None if first is None else int(first))
            return self.games.reset(seed=seed)

        def step(self, actions):
            return self.games.step(actions)

        def render(self):
            if self.render_mode != "rgb_array":
                return None
            return tuple(PALETTE[self.games.screen(i)] for i in range(self.num_envs))

        def close_extras(self, **kwargs):
            self.games.close()

    for _id, _settings in REGISTERED.items():
        if _id in gymnasium.registry:
            continue
        gymnasium.register(_id, entry_point="pixelwall.gym:PixelwallEnv",
                           vector_entry_point="pixelwall.gym:PixelwallVectorEnv",
                           kwargs=dict(_settings))
