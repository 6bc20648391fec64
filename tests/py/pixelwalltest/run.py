# SPDX-License-Identifier: MIT
"""A run of pixelwall started by a test, always through here: to its end with runtoend(),
watched as it runs with launch(), in a window with play(), for a headless screenshot with
headless(); and what every test needs around it: a verdict (check), a folder of its own
(tempfolder) and the end of the processes it started (stop)."""
import atexit
import collections
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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


def runtoend(binary, *args, timeout=120, **kw):
    """Runs the program with these arguments to its end, standard input closed, and gives
    subprocess.run's result (kw as subprocess.run's: env, capture_output, text, check). A run
    still going timeout seconds later is killed, and the test fails."""
    try:
        return subprocess.run([binary, *args], stdin=subprocess.DEVNULL, timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        check(False, f"{' '.join([binary, *args])[:200]}: still running after {timeout} s")


def launch(binary, *args, **kw):
    """The program started with these arguments, standard input closed, for a test that watches
    it as it runs (kw as subprocess.Popen's); stopped when the test ends, if it still runs."""
    p = subprocess.Popen([binary, *args], stdin=subprocess.DEVNULL, **kw)
    atexit.register(stop, p)
    return p


# How a run ended: its exit status, the seconds it took from the signal (or from the call) and
# what it wrote to standard error (None unless play() caught it).
Ending = collections.namedtuple("Ending", "status took err")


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

    def ending(self, how, sig=None, timeout=10):
        """Sends the run the signal sig (with None, nothing: it is to end by itself) and waits
        for it to end, for an Ending. A run still going timeout seconds later is killed, and the
        test fails, named by how."""
        sent = time.monotonic()
        if sig is not None:
            self.proc.send_signal(sig)
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            after = f"after {sig.name}" if sig is not None else "later"
            check(False, f"{how}: still running {timeout} s {after}")
        took = time.monotonic() - sent
        err = self.proc.stderr.read() if self.proc.stderr else None
        return Ending(status, took, err)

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
def play(x, binary, *args, env=None, trace=False, window=True, windowwait=10, stderr=False,
         terminal=False):
    """Runs the game with these options in the X server x (an Xvfb) for the length of a
    with-block, and gives the Game once its window is ready (waiting up to windowwait seconds;
    with window=False, at once). env is the whole environment (x.env() unless given; given, x
    may be None for a display of the test's own that has no window to find); trace=True traces
    the run into a folder of the test's, for Game.frames(); stderr=True catches standard error,
    as text in Game.proc.stderr; terminal=True starts it with SIGINT at its default, as from a
    terminal, even where this test was started with SIGINT ignored. A run still going when the
    block ends is stopped."""
    args = list(args)
    path = None
    if trace:
        path = os.path.join(tempfolder(), "trace.jsonl")
        args += ["--trace", path]
    interruptible = None
    if terminal:
        def interruptible():
            signal.signal(signal.SIGINT, signal.SIG_DFL)
    proc = launch(binary, *args, env=x.env() if env is None else env,
                 stderr=subprocess.PIPE if stderr else None, text=True, preexec_fn=interruptible)
    game = Game(x, proc, path)
    try:
        if window:
            game.window = x.findwindow(windowwait, proc=proc)
        yield game
    finally:
        stop(proc)


def headless(binary, *args):
    """A headless run's screenshot, for comparison: its rows of palette indices and palette."""
    with tempfile.TemporaryDirectory(prefix="pixelwall-") as folder:
        shot = os.path.join(folder, "headless.png")
        runtoend(binary, "--headless", *args, "--screenshot", shot, check=True)
        return readpng(shot)
