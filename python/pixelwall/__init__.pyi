# SPDX-License-Identifier: MIT
import enum

from ._pixelwall import KEYS as KEYS, OBSERVATIONS as OBSERVATIONS, PALETTE as PALETTE
from ._pixelwall import Game as Game, VectorGame as VectorGame

__version__: str

class Action(enum.IntEnum):
    NOOP = 0
    LEFT = 1
    RIGHT = 2
    FIRE = 3
    BUY_BALL = 4
    BALL_OFF = 5

NOOP: Action
LEFT: Action
RIGHT: Action
FIRE: Action
BUY_BALL: Action
BALL_OFF: Action
