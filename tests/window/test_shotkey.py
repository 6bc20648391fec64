# SPDX-License-Identifier: MIT
"""The second screenshot key, under openbox with its stock key bindings (Debian's
/etc/xdg/openbox/rc.xml, which gives PrintScreen to a screenshot tool of its own, as most
desktops do): PrintScreen never reaches the game's window there, F12 saves the picture and
the game never sees it; another key can be chosen on the command line or in the settings file,
and with 'none' F12 is the game's again, as the recorded demo shows."""
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.run import check, launch, runtoend  # noqa: E402


binary = sys.argv[1]
tmp = tempfile.mkdtemp()


class StockOpenbox(Xvfb):
    """openbox with the configuration it ships with: no --config-file, and no user's own
    (XDG_CONFIG_HOME of the tests has none)."""

    def startwm(self):
        self.wmlog = tempfile.TemporaryFile()
        self.wmproc = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                       stdin=subprocess.DEVNULL, stdout=self.wmlog,
                                       stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while "window id" not in self.xprop("-root", "_NET_SUPPORTING_WM_CHECK"):
            check(self.wmproc.poll() is None and time.monotonic() < deadline,
                  "openbox did not start")
            time.sleep(0.05)


def keysof(demo):
    return [line.split()[1:] for line in open(demo) if line.startswith("key ")]


check('<keybind key="Print">' in open("/etc/xdg/openbox/rc.xml").read(),
      "openbox's stock configuration no longer takes PrintScreen: this test shows nothing")

# options, settings file, the key pressed, whether it saves
cases = [
    ([], None, "Print", False),
    ([], None, "F12", True),
    (["--shotkey", "F9"], None, "F9", True),
    (["--shotkey", "F9"], None, "F12", False),
    ([], "shotkey = F8\n", "F8", True),
    (["--shotkey", "none"], None, "F12", False),
]

with StockOpenbox(wm=True) as x:
    for args, settings, key, saves in cases:
        name = f"{key} with {args or settings or 'defaults'}".strip()
        folder = tempfile.mkdtemp(dir=tmp)
        if settings:
            config = ["--config", os.path.join(folder, "pixelwall.conf")]
            open(config[1], "w").write(settings)
        else:
            config = ["--no-config"]
        demo = os.path.join(folder, "d.demo")
        p = launch(binary, "--seed", "5", "--mute", "--scale", "1", *config, *args,
                   "--record", demo, env=x.env(XDG_PICTURES_DIR=folder),
                   stderr=subprocess.PIPE, text=True)
        w = x.findwindow()
        time.sleep(0.5)
        x.typekeys(w, key)
        if saves:
            title = x.waitfortitle(w, "saved")
        else:
            time.sleep(1)
            title = x.title(w)
        x.closewindow(w)
        check(p.wait(10) == 0, f"{name}: the run did not end well: {p.stderr.read()}")
        shots = glob.glob(os.path.join(folder, "pixelwall-*.png"))
        check(len(shots) == (1 if saves else 0), f"{name}: saved {shots}; the title: {title!r}")
        keys = keysof(demo)
        # F12 is two codes on the PC: 0 and its scan code, 134.
        given = args == ["--shotkey", "none"] or args == ["--shotkey", "F9"] and key == "F12"
        want = [["0"], ["134"]] if given else []
        check([k[1:] for k in keys] == want, f"{name}: the game got {keys}")
        print(f"ok: {name}: {'saved ' + os.path.basename(shots[0]) if saves else 'nothing saved'}"
              f", the game got {[k[1] for k in keys]}")

# A key SDL has no name for is refused before anything starts, as in --map.
for where in (["--shotkey", "Nokey"], ["--shotkey="]):
    r = runtoend(binary, "--headless", "--frames", "1", "--no-config", *where,
                 capture_output=True, text=True)
    check(r.returncode == 2 and r.stderr.startswith("pixelwall: --shotkey"),
          f"{where}: status {r.returncode}: {r.stderr}")
    print(f"ok: {' '.join(where)} refused: {r.stderr.strip()}")
