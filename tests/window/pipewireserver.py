# SPDX-License-Identifier: MIT
"""A PipeWire session of a test's own, as a modern desktop runs it: a D-Bus session bus,
pipewire, wireplumber and pipewire-pulse (the PulseAudio server the game speaks to), in a
runtime folder, a home and a configuration folder of their own, so that nothing of the user's
is touched or heard. Its sink is a null sink named pixelwall made in pipewire itself, so that
it outlives a restart of pipewire-pulse, and pw-record records its monitor straight from
pipewire, across such a restart."""
import os
import signal
import subprocess
import time

from pixelwalltest.run import check, stop


class PipeWire:
    def __init__(self, folder):
        self.folder = folder
        self.runtime = os.path.join(folder, "pw-runtime")
        home = os.path.join(folder, "pw-home")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(os.path.join(home, ".config"))
        self.log = os.path.join(folder, "pipewire.log")
        self.bus = os.path.join(self.runtime, "bus")
        self.socket = os.path.join(self.runtime, "pulse", "native")
        drop = ("PULSE_", "PIPEWIRE_", "DBUS_", "XDG_", "WAYLAND_")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(drop)}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.bus}",
                        PULSE_SERVER=f"unix:{self.socket}")
        self.procs = {}

    def start(self, name, *args):
        self.procs[name] = subprocess.Popen([name, *args], env=self.env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=open(self.log, "a"))

    def waitfor(self, what, ready, timeout=20):
        deadline = time.monotonic() + timeout
        while not ready():
            dead = [n for n, p in self.procs.items() if p.poll() is not None]
            check(not dead and time.monotonic() < deadline,
                  f"{what}: {dead or 'timed out'}: " + open(self.log).read()[-3000:])
            time.sleep(0.1)

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)

    def __enter__(self):
        self.start("dbus-daemon", "--session", "--nofork", "--nopidfile",
                   f"--address=unix:path={self.bus}")
        self.waitfor("the session bus", lambda: os.path.exists(self.bus))
        self.start("pipewire")
        self.waitfor("pipewire", lambda: self.run("pw-cli", "info", "0").returncode == 0)
        self.start("wireplumber")
        # The graph's cycle at PipeWire's own default of 1024 samples, whatever a client asks
        # for: at the 256 that a client asking 30 ms gets, a busy shared machine misses a cycle
        # (a quantum of silence) several times a second, pacat's playback as much as the game's.
        self.run("pw-metadata", "-n", "settings", "0", "clock.force-quantum", "1024")
        self.run("pw-cli", "create-node", "adapter",
                 "{ factory.name=support.null-audio-sink node.name=pixelwall "
                 "media.class=Audio/Sink audio.position=[ MONO ] audio.rate=48000 "
                 "object.linger=true monitor.channel-volumes=true }")
        self.waitfor("the null sink", lambda: "pixelwall" in self.run("pw-cli", "ls",
                                                                      "Node").stdout)
        self.startpulse()
        return self

    def startpulse(self):
        self.start("pipewire-pulse")
        self.waitfor("pipewire-pulse", lambda: self.run("pactl", "info").returncode == 0)
        self.waitfor("the null sink in pipewire-pulse",
                     lambda: "pixelwall" in self.run("pactl", "list", "short", "sinks").stdout)
        self.run("pactl", "set-default-sink", "pixelwall")

    def restartpulse(self, gap=0.0):
        """pipewire-pulse ended and started again, as a player does to bring sound back."""
        stop(self.procs.pop("pipewire-pulse"))
        time.sleep(gap)
        self.startpulse()

    def record(self, path):
        """pw-record of the null sink's monitor into a raw file of mono s16 at 48 kHz."""
        return subprocess.Popen(["pw-record", "--target", "pixelwall", "--rate", "48000",
                                 "--channels", "1", "--format", "s16", "-P",
                                 "{ stream.capture.sink=true }", path], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=open(self.log, "a"))

    def __exit__(self, *exc):
        for name in ("pipewire-pulse", "wireplumber", "pipewire", "dbus-daemon"):
            stop(self.procs.pop(name, None))
