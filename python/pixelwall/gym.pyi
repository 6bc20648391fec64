# SPDX-License-Identifier: MIT
from typing import Any

ENV_ID: str
AVAILABLE: bool
REGISTERED: dict[str, dict[str, Any]]
DEFAULTS: dict[str, Any]
# Where Gymnasium is installed: PixelwallEnv (a gymnasium.Env over pixelwall.Game) and
# PixelwallVectorEnv (a gymnasium.vector.VectorEnv over pixelwall.VectorGame).
PixelwallEnv: Any
PixelwallVectorEnv: Any
