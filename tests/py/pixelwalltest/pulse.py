# SPDX-License-Identifier: MIT
"""A PulseAudio daemon of a test's own: a null sink named pixelwall, on a socket and in folders
of its own, so that nothing of the user's is touched."""
import os
import subprocess
import time

from pixelwalltest.run import check, stop


class PulseAudio:
    def __init__(self, folder):
        self.folder = folder
        runtime = os.path.join(folder, "pulse-runtime")
        home = os.path.join(folder, "pulse-home")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(home)
        self.socket = os.path.join(runtime, "native")
        self.log = os.path.join(folder, "pulse.log")
        # The environment for its clients.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("PULSE_")}
        self.env.update(XDG_RUNTIME_DIR=runtime, HOME=home, PULSE_SERVER=f"unix:{self.socket}")
        self.daemon = None

    def __enter__(self):
        config = os.path.join(self.folder, "pulse.pa")
        with open(config, "w") as f:
            # Without norewinds, the null sink of PulseAudio 16 that rewinds after a client's
            # underrun goes on taking that client's samples at two thirds of real time.
            f.write("load-module module-null-sink sink_name=pixelwall rate=48000 channels=1 "
                    "norewinds=1\n"
                    "set-default-sink pixelwall\n"
                    "load-module module-native-protocol-unix auth-anonymous=1 "
                    f"socket={self.socket}\n")
        self.daemon = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "-F", config,
             "--log-target=stderr", "--log-level=error"],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(self.log, "w"))
        deadline = time.monotonic() + 15
        while subprocess.run(["pactl", "info"], env=self.env,
                             capture_output=True).returncode != 0:
            check(self.daemon.poll() is None and time.monotonic() < deadline,
                  "PulseAudio did not start: " + open(self.log).read())
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        stop(self.daemon)
