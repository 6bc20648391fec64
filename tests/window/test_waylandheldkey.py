# SPDX-License-Identifier: MIT
"""The game on native Wayland when its window first gains the keyboard with a key held on a
virtual keyboard (wtype, as remote desktops and on-screen keyboards are): SDL 2.26 looks the
held key up before any modifiers event has named the layout, and with libxkbcommon 1.5 that
read past the key's layouts (a crash in 5 of 16 tries under sway; the program now gives SDL
the first layout for an invalid one). Twenty times in a headless sway, each game started with
a key held, then a key typed: every run ends by itself with status 0, the typed key in its
demo, the demo in place and no temporary file beside it."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.run import check, stop  # noqa: E402

binary = sys.argv[1]
RUNS = 20
tmp = tempfile.mkdtemp()
os.chmod(tmp, 0o755)


class Sway:
    """sway on its headless backend, software-rendered, with no input devices of its own: the
    keyboards are the virtual ones its clients make. sway will not run as root, so under root
    it runs as nobody, its runtime folder that user's."""

    def __init__(self, folder):
        self.runtime = os.path.join(folder, "sway-runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.config = os.path.join(folder, "sway.config")
        with open(self.config, "w") as f:
            f.write("output HEADLESS-1 resolution 1024x768\ndefault_border none\n")
        self.log = os.path.join(folder, "sway.log")
        self.socket = None
        self.proc = None

    def __enter__(self):
        user = []
        if os.geteuid() == 0:
            os.chown(self.runtime, 65534, 65534)
            user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        env = dict(PATH=os.environ["PATH"], HOME=os.path.dirname(self.runtime),
                   XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.proc = subprocess.Popen(user + ["sway", "-c", self.config], env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=open(self.log, "w"))
        deadline = time.monotonic() + 20
        # sway picks its socket's name (wayland-N) in its own runtime folder.
        while True:
            found = [n for n in os.listdir(self.runtime)
                     if n.startswith("wayland-") and not n.endswith(".lock")]
            if found:
                self.socket = found[0]
                return self
            check(self.proc.poll() is None and time.monotonic() < deadline,
                  "sway did not start: " + open(self.log).read()[-2000:])
            time.sleep(0.05)

    def __exit__(self, *exc):
        stop(self.proc)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_SOCKET")}
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket, **extra)
        return env


with Sway(tmp) as sway:
    for run in range(1, RUNS + 1):
        folder = os.path.join(tmp, f"run-{run}")
        os.makedirs(folder)
        demo = os.path.join(folder, "r.demo")
        # l held from before the window opens until well after it has the keyboard, then j
        # typed: the held key comes in wl_keyboard.enter, before any modifiers event.
        keys = subprocess.Popen(["wtype", "-P", "l", "-s", "1200", "-p", "l", "-s", "100", "j"],
                                env=sway.env(), stdin=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        time.sleep(0.2)
        game = subprocess.Popen([binary, "--seed", "3", "--frames", "120", "--mute",
                                 "--no-config", "--autopause", "off", "--record", demo],
                                env=sway.env(SDL_VIDEODRIVER="wayland"),
                                stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            status = game.wait(30)
        except subprocess.TimeoutExpired:
            game.kill()
            check(False, f"run {run}: still running 30 s later")
        said = game.stderr.read()
        typed = keys.wait(10)
        check(typed == 0, f"run {run}: wtype failed: {keys.stderr.read()}")
        check(status == 0, f"run {run}: status {status}: {said}")
        names = sorted(os.listdir(folder))
        check(names == ["r.demo"], f"run {run}: the folder holds {names}")
        lines = [l for l in open(demo).read().splitlines() if l and not l.startswith("#")]
        check(any(l.startswith("key ") and l.endswith(" 'j'") for l in lines),
              f"run {run}: the typed j is not in the demo: {lines}")
print(f"ok: {RUNS} of {RUNS} games whose window gained a virtual keyboard's held key ended "
      "with status 0, the key typed after it in place in the demo")
shutil.rmtree(tmp, True)
