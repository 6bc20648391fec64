# SPDX-License-Identifier: MIT
"""What the Python module's tests share: the native program, run headless, and its files."""
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

sys.path.insert(0, str(pathlib.Path(__file__).parents[1] / "py"))
from pixelwalltest.picture import readpng  # noqa: E402

BINARY = os.environ.get("PIXELWALL_BINARY", str(pathlib.Path(__file__).parents[2] / "build/pixelwall"))


def read_indexed_png(path):
    """The colour indices of an indexed PNG (as pixelwall writes them), as a (h, w) array."""
    rows, _ = readpng(path)
    return np.array(rows, np.uint8)


class Native:
    """build/pixelwall --headless, with its trace and screenshot read back."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.runs = 0

    def run(self, *, frames=None, seed=None, keys=None, replay=None):
        self.runs += 1
        trace = self.folder / f"native{self.runs}.trace"
        shot = self.folder / f"native{self.runs}.png"
        command = [BINARY, "--headless", "--no-config", "--trace", str(trace), "--screenshot", str(shot)]
        if frames is not None:
            command += ["--frames", str(frames)]
        if seed is not None:
            command += ["--seed", str(seed)]
        if keys:
            command += ["--keys", keys]
        if replay is not None:
            command += ["--replay", str(replay)]
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, f"{command} ended with {done.returncode}: {done.stderr}"
        return trace.read_bytes(), read_indexed_png(shot)


@pytest.fixture
def native(tmp_path):
    return Native(tmp_path)
