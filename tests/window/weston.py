# SPDX-License-Identifier: MIT
"""A Wayland compositor of a test's own: Debian's weston, nested in an Xvfb as a window of it
(its X11 backend), with the kiosk shell, which gives each window the whole output. Nested
rather than headless because weston's headless backend has a seat with no keyboard: SDL
would get no key. Nested, weston's seat takes the X server's keyboard, so that xdotool types
into the Wayland window, and weston's output is an X window whose pixels are read as on X.
Its sockets are in a runtime folder of its own; the clients' environment has no DISPLAY, so
nothing reaches X but weston itself."""
import ctypes
import os
import re
import signal
import subprocess
import time

from pixelwalltest.run import check, stop


class Weston:
    def __init__(self, x, folder, width=1024, height=768):
        self.x = x
        self.runtime = os.path.join(folder, "weston-runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.size = (width, height)
        self.log = os.path.join(folder, "weston.log")
        self.socket = "wayland-pixelwall"
        self.proc = None
        self.held = None

    def __enter__(self):
        self.pointeraway()
        self.proc = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--shell=kiosk-shell.so", "--use-pixman",
             f"--width={self.size[0]}", f"--height={self.size[1]}", f"--socket={self.socket}",
             "--idle-time=0", "--no-config"],
            env=self.x.env(XDG_RUNTIME_DIR=self.runtime), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=open(self.log, "w"))
        deadline = time.monotonic() + 20
        self.window = None
        while self.window is None:
            check(self.proc.poll() is None and time.monotonic() < deadline,
                  "weston did not start: " + open(self.log).read())
            # weston names its output's X window in its log: "x11 output WxH, window id N".
            found = re.search(r"window id (\d+)", open(self.log).read())
            if found and os.path.exists(os.path.join(self.runtime, self.socket)):
                self.window = int(found.group(1))
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        stop(self.proc)
        if self.held:
            self.held[0].XCloseDisplay(self.held[1])
            self.held = None

    # The X pointer off weston's window (at the top left) before it starts, so that weston's
    # own pointer stays where it starts, at (100, 100) of its output, and the cursor is known
    # to be there. (xdotool's mousemove does not move the pointer of this Xvfb.)
    def pointeraway(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                   ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_int]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = x.XOpenDisplay(self.x.display.encode())
        screen = [int(v) for v in self.x.size.split("x")[:2]]
        check(screen[0] > self.size[0] or screen[1] > self.size[1],
              "the X screen has no room beside weston's window for the pointer")
        x.XWarpPointer(dpy, 0, x.XDefaultRootWindow(dpy), 0, 0, 0, 0, screen[0] - 10,
                       screen[1] - 10)
        x.XSync(dpy, 0)
        # Held open while weston runs: an Xvfb whose last client goes resets itself, and its
        # pointer with it.
        self.held = (x, dpy)

    def kill(self):
        """The compositor goes away at once, as when it crashes."""
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def env(self, **extra):
        e = self.x.env(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket,
                       SDL_VIDEODRIVER="wayland", **extra)
        del e["DISPLAY"]
        return e

    def typekeys(self, *keys):
        self.x.typekeys(self.window, *keys)

    def capture(self):
        """weston's output as rows of 0xRRGGBB."""
        return self.x.capture(self.window)
