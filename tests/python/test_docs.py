# SPDX-License-Identifier: MIT
"""The bot of docs/python.md runs as written, scores, and its demo replays natively to the
score it printed."""
import ast
import json
import os
import pathlib
import re
import subprocess
import sys

from conftest import BINARY

DOC = pathlib.Path(__file__).parents[2] / "docs/python.md"


def test_the_documented_bot_plays_and_its_demo_replays(tmp_path):
    code = re.search(r"```python\n(.*?)```", DOC.read_text(), re.S).group(1)
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True,
                          text=True, env=dict(os.environ), timeout=120)
    assert done.returncode == 0, done.stderr
    info = ast.literal_eval(done.stdout.strip())
    assert info["score"] > 1000
    trace = subprocess.run([BINARY, "--headless", "--no-config", "--replay", "bot.demo",
                            "--trace", "-"], cwd=tmp_path, capture_output=True, text=True,
                           timeout=120, check=True).stdout.splitlines()
    last = json.loads(trace[-1])
    assert last["frame"] == info["frame"] and last["score"] == info["score"]
