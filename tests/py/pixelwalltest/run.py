# SPDX-License-Identifier: MIT
"""A run of pixelwall started by a test: in a window with play(), headless with headless(); and
what every test needs around it: a verdict (check), a folder of its own (tempfolder) and the end
of the processes it started (stop)."""
import atexit
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

from pixelwalltest.picture import readpng


def check(cond, message):
    """Fails the test, saying why, unless cond holds."""
    if not cond:
        print("FAIL:", message)
        sys.exit(1)


def tempfolder():
    """A fresh folder, removed with all in it when the test ends, whether it passes or fails."""
    folder = tempfile.mkdtemp(prefix="pixelwall-")
    atexit.register(shutil.rmtree, folder, True)
    return folder


def stop(p):
    """Ends a process of the test's, if it still runs."""
    if p is None or p.poll() is not None:
        return
    p.terminate()
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


class Game:
    """A game started by play(): its process, its window and its trace."""

    def __init__(self, x, proc, trace):
        self.x = x
        self.proc = proc
        self.trace = trace
        self.window = None

    def close(self):
        """Closes the window as its close button does."""
        self.x.closewindow(self.window)

    def wait(self, timeout=10):
        """The exit status, once the run has ended."""
        return self.proc.wait(timeout)

    def frames(self):
        """The trace's lines, one a frame."""
        with open(self.trace) as f:
            return [json.loads(line) for line in f]

    def keysread(self):
        """The key codes the game read: each change of keypress from frame to frame."""
        read = []
        for frame in self.frames():
            if not read or frame["keypress"] != read[-1]:
                read.append(frame["keypress"])
        return read


@contextlib.contextmanager
def play(x, binary, *args, env=None, trace=False, window=True, stderr=False):
    """Runs the game with these options in the X server x (an Xvfb) for the length of a
    with-block, and gives the Game once its window is ready (with window=False, at once).
    env is the whole environment (x.env() unless given); trace=True traces the run into a
    folder of the test's, for Game.frames(); stderr=True catches standard error, as text in
    Game.proc.stderr. A run still going when the block ends is stopped."""
    command = [binary, *args]
    path = None
    if trace:
        path = os.path.join(tempfolder(), "trace.jsonl")
        command += ["--trace", path]
    proc = subprocess.Popen(command, env=x.env() if env is None else env,
                            stdin=subprocess.DEVNULL,
                            stderr=subprocess.PIPE if stderr else None, text=True)
    game = Game(x, proc, path)
    try:
        if window:
            game.window = x.findwindow(proc=proc)
        yield game
    finally:
        stop(proc)


def headless(binary, *args):
    """A headless run's screenshot, for comparison: its rows of palette indices and palette."""
    with tempfile.TemporaryDirectory(prefix="pixelwall-") as folder:
        shot = os.path.join(folder, "headless.png")
        subprocess.run([binary, "--headless", *args, "--screenshot", shot], check=True,
                       stdin=subprocess.DEVNULL)
        return readpng(shot)
