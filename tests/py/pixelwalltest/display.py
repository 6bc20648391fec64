# SPDX-License-Identifier: MIT
"""An X server of the test's own (Xvfb, with openbox when asked), and what a test does in it
through xdotool, xprop and libX11: find, type into, close, capture and measure the game's
window."""
import atexit
import ctypes
import functools
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time

_noconfig = tempfile.mkdtemp(prefix="pixelwall-noconfig-")
atexit.register(shutil.rmtree, _noconfig, True)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_uint8)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("rest", ctypes.c_long * 32)]


@functools.cache
def libx11():
    """libX11, loaded once, with the types of every call the tests make."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    display, window, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
    calls = {
        "XOpenDisplay": (display, [ctypes.c_char_p]),
        "XCloseDisplay": (ctypes.c_int, [display]),
        "XInternAtom": (atom, [display, ctypes.c_char_p, ctypes.c_int]),
        "XSendEvent": (ctypes.c_int, [display, window, ctypes.c_int, ctypes.c_long,
                                      ctypes.c_void_p]),
        "XFlush": (ctypes.c_int, [display]),
        "XSync": (ctypes.c_int, [display, ctypes.c_int]),
        "XDefaultRootWindow": (window, [display]),
        "XCreateSimpleWindow": (window, [display, window, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                         ctypes.c_ulong, ctypes.c_ulong]),
        "XChangeProperty": (ctypes.c_int, [display, window, atom, atom, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_void_p, ctypes.c_int]),
        "XMapWindow": (ctypes.c_int, [display, window]),
        "XGetWindowAttributes": (ctypes.c_int, [display, window, ctypes.c_void_p]),
        "XGetImage": (ctypes.POINTER(_XImage), [display, window, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                ctypes.c_int]),
    }
    for name, (restype, argtypes) in calls.items():
        f = getattr(x, name)
        f.restype, f.argtypes = restype, argtypes
    return x


def testdisplays():
    """The display numbers the tests may use, from PIXELWALL_TEST_DISPLAYS ("FIRST-LAST"), so
    that two runs of the tests on one machine never meet; None when it is not set (any free
    number)."""
    value = os.environ.get("PIXELWALL_TEST_DISPLAYS", "")
    if not value:
        return None
    first, _, last = value.partition("-")
    if not (first.isdigit() and last.isdigit() and int(first) <= int(last) <= 65535):
        raise RuntimeError(f"PIXELWALL_TEST_DISPLAYS is '{value}', not a range of display "
                           "numbers such as 100-199")
    return range(int(first), int(last) + 1)


class Xvfb:
    """An X server on a free display number (of PIXELWALL_TEST_DISPLAYS, when it is set), for
    the length of a with-block."""

    def __init__(self, width=1280, height=1024, wm=False):
        self.size = f"{width}x{height}x24"
        self.wm = wm
        self.wmproc = None

    def __enter__(self):
        numbers = testdisplays()
        for n in numbers if numbers is not None else [None]:
            if self.startone(n):
                break
        else:
            raise RuntimeError("Xvfb did not start" if numbers is None else
                               f"no display from {numbers[0]} to {numbers[-1]} was free for Xvfb")
        if self.wm:
            self.startwm()
        return self

    def startone(self, number):
        """Xvfb on display number (on one it picks itself for None), which writes its number on
        a pipe once it takes clients; one whose number is taken ends at once. Whether it
        started."""
        r, w = os.pipe()
        # -noreset: by default an Xvfb resets itself when its last client goes, and a game
        # started in that moment cannot reach it (a desktop's server never does this).
        self.proc = subprocess.Popen(
            ["Xvfb", *([f":{number}"] if number is not None else []), "-displayfd", str(w),
             "-screen", "0", self.size, "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(w)
        said = b""
        deadline = time.monotonic() + 10
        while not said.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([r], [], [], max(0, deadline - time.monotonic()))
            chunk = os.read(r, 16) if ready else b""
            if not chunk:
                break
            said += chunk
        os.close(r)
        if not said.endswith(b"\n"):
            self.proc.kill()
            self.proc.wait()
            return False
        self.display = ":" + said.decode().strip()
        return True

    # openbox, the window manager that frames, focuses and minimises windows here, with no key
    # bindings: its stock ones take PrintScreen for a screenshot tool of its own.
    def startwm(self):
        self.rc = tempfile.NamedTemporaryFile("w", suffix=".xml")
        self.rc.write('<?xml version="1.0"?>\n'
                      '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/>'
                      '</openbox_config>\n')
        self.rc.flush()
        # On a busy machine openbox now and then finds the new display not yet answering:
        # it gives up at once, and is started again.
        for attempt in range(5):
            self.wmlog = tempfile.TemporaryFile()
            self.wmproc = subprocess.Popen(
                ["openbox", "--sm-disable", "--config-file", self.rc.name], env=self.env(),
                stdin=subprocess.DEVNULL, stdout=self.wmlog, stderr=subprocess.STDOUT)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and self.wmproc.poll() is None:
                if "window id" in self.xprop("-root", "_NET_SUPPORTING_WM_CHECK"):
                    return
                time.sleep(0.05)
            if self.wmproc.poll() is None:
                break
            time.sleep(0.2)
        self.wmlog.seek(0)
        raise RuntimeError("openbox did not start: " + self.wmlog.read().decode(errors="replace"))

    def __exit__(self, *exc):
        if self.wmproc:
            self.wmproc.terminate()
            self.wmproc.wait(5)
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()

    def env(self, **extra):
        e = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
        e["DISPLAY"] = self.display
        e.setdefault("SDL_AUDIODRIVER", "dummy")
        # The player's own settings file has no say in a test.
        e["XDG_CONFIG_HOME"] = _noconfig
        e.update(extra)
        return e

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)

    def xprop(self, *args):
        return subprocess.run(["xprop", *args], env=self.env(), capture_output=True, text=True,
                              stdin=subprocess.DEVNULL).stdout

    def numbers(self, *args):
        """The numbers of an xprop property, e.g. _NET_FRAME_EXTENTS or _NET_WORKAREA."""
        text = self.xprop(*args)
        return [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()] if "=" in text else []

    def title(self, window):
        return self.xdotool("getwindowname", str(window)).stdout.strip()

    def geometry(self, window):
        """The window's position on the screen and its size, without its frame."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(),
                             capture_output=True, text=True, stdin=subprocess.DEVNULL).stdout
        v = {}
        for line in out.splitlines():
            if ":" in line:
                k, _, rest = line.strip().partition(":")
                v[k] = rest.strip()
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]),
                int(v["Width"]), int(v["Height"]))

    def waitfortitle(self, window, text, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            t = self.title(window)
            if text in t:
                return t
            time.sleep(0.05)
        return self.title(window)

    def findwindow(self, timeout=10, proc=None):
        """The game's window once it is ready: sized, drawn and titled with the game's keys
        (until then it is titled just pixelwall, and may still change its size). Given the
        game's process, it stops waiting as soon as the game has ended."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.xdotool("search", "--name", "^pixelwall .")
            ids = r.stdout.split()
            if ids:
                return int(ids[-1])
            if proc is not None and proc.poll() is not None:
                raise RuntimeError(f"the game ended with status {proc.returncode} before its "
                                   "window appeared")
            time.sleep(0.05)
        raise RuntimeError(f"no window titled pixelwall appeared in {timeout} s")

    def typekeys(self, window, *keys):
        self.xdotool("windowfocus", "--sync", str(window))
        for k in keys:
            self.xdotool("key", k)

    # What a window manager sends when the player clicks the close button; the xdotool of
    # Debian 12 has no command for it (windowclose destroys the window under its client).
    def closewindow(self, window):
        x = libx11()
        dpy = x.XOpenDisplay(self.display.encode())
        ev = _ClientMessage()
        ev.type = 33  # ClientMessage
        ev.window = window
        ev.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.format = 32
        ev.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev))
        x.XFlush(dpy)
        x.XCloseDisplay(dpy)

    def panel(self, height):
        """A panel along the bottom of the screen, as a desktop has: a dock window whose strut
        the window manager takes off the usable area. It lasts as long as the returned
        connection."""
        x = libx11()
        dpy = x.XOpenDisplay(self.display.encode())
        w, h = (int(v) for v in self.size.split("x")[:2])
        win = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, h - height, w, height,
                                    0, 0, 0)
        atom = lambda name: x.XInternAtom(dpy, name, 0)
        dock = (ctypes.c_long * 1)(atom(b"_NET_WM_WINDOW_TYPE_DOCK"))
        x.XChangeProperty(dpy, win, atom(b"_NET_WM_WINDOW_TYPE"), atom(b"ATOM"), 32, 0,
                          dock, 1)
        strut = (ctypes.c_long * 12)(0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, w - 1)
        x.XChangeProperty(dpy, win, atom(b"_NET_WM_STRUT_PARTIAL"), atom(b"CARDINAL"), 32, 0,
                          strut, 12)
        x.XChangeProperty(dpy, win, atom(b"_NET_WM_STRUT"), atom(b"CARDINAL"), 32, 0, strut, 4)
        x.XMapWindow(dpy, win)
        x.XSync(dpy, 0)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            area = self.numbers("-root", "_NET_WORKAREA")
            if area and area[3] == h - height:
                break
            time.sleep(0.05)
        return (x, dpy)

    def capture(self, window):
        """The window's pixels as rows of 0xRRGGBB, and its size."""
        x = libx11()
        dpy = x.XOpenDisplay(self.display.encode())
        a = _Attributes()
        x.XGetWindowAttributes(dpy, window, ctypes.byref(a))
        img = x.XGetImage(dpy, window, 0, 0, a.width, a.height, 0xFFFFFFFF, 2).contents
        assert img.bits_per_pixel == 32, img.bits_per_pixel
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        rows = []
        for y in range(img.height):
            line = raw[y * img.bytes_per_line:y * img.bytes_per_line + 4 * img.width]
            rows.append([v & 0xFFFFFF for v in struct.unpack(f"<{img.width}I", line)])
        x.XCloseDisplay(dpy)
        return rows
