# SPDX-License-Identifier: MIT
"""pixelwall: the exact brick game for scripts, bots and research.

A game follows entirely from its seed and its keys, so a script that plays it sees what a
player of ``pixelwall --headless`` would see, frame for frame and pixel for pixel.

- :class:`Game` is one game with Gymnasium's ``reset``/``step`` conventions; its observation
  is a read-only view of the screen's colour indices, valid until the next step.
- :class:`VectorGame` steps n games together on C++ threads, each drawing into its slice of
  one batch array, with the autoreset and ``info`` conventions of Gymnasium's vector API.
- :data:`PALETTE` turns colour indices into RGB: ``PALETTE[obs]``.
- ``pixelwall.gym`` registers ``pixelwall/Pixelwall-v1`` (ALE's v5 settings) and
  ``pixelwall/Pixelwall-v0`` (the exact game a frame a step) where Gymnasium is installed.
"""
import enum as _enum

from . import _pixelwall
from ._pixelwall import Game, VectorGame, PALETTE, KEYS, OBSERVATIONS

__version__ = _pixelwall.__version__
__all__ = ["Action", "Game", "VectorGame", "PALETTE", "KEYS", "OBSERVATIONS", "NOOP", "LEFT",
           "RIGHT", "FIRE", "BUY_BALL", "BALL_OFF"]


class Action(_enum.IntEnum):
    """What a player can do in a step: type one of the game's keys, or nothing.

    The game remembers the last of ``j`` and ``l``: after LEFT or RIGHT the paddle keeps going
    until another key is typed, through NOOP steps too. FIRE, BUY_BALL and BALL_OFF act once
    and hand the paddle back its direction. There is no quit: a game ends by its frame limit.
    """

    NOOP = 0  # no key
    LEFT = 1  # j: the paddle moves left
    RIGHT = 2  # l: the paddle moves right
    FIRE = 3  # k: a laser shot, when none is in flight
    BUY_BALL = 4  # d: the second ball, paid one point a frame
    BALL_OFF = 5  # a: the second ball off


NOOP, LEFT, RIGHT, FIRE, BUY_BALL, BALL_OFF = tuple(Action)
