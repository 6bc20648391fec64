# SPDX-License-Identifier: MIT
"""What the page's tests and its benchmark share: a static web server for a folder, Debian's
Chromium headless under chromedriver, and the screenshots it takes read back as colours."""
import functools
import http.server
import os
import socketserver
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from . import picture


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory, handler=QuietHandler):
    """A web server for a folder on a port of its own, and its address; shutdown() and
    server_close() stop it."""
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0),
                                             functools.partial(handler, directory=directory))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def stop(server):
    server.shutdown()
    server.server_close()


def chromium(profile, *flags, size=(1000, 800)):
    """Debian's Chromium, headless, with a profile folder of its own. Nothing runs in the
    background that the test did not ask for: no update checks, no sync, no component loads."""
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage",
              "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--user-data-dir=" + profile,
              f"--window-size={size[0]},{size[1]}", *flags]:
        o.add_argument(a)
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)


def blends(png, box):
    """Of the lit pixels of a box of a screenshot (left, top, right, bottom in its pixels), the
    share that are neither the background nor one of the screen's colours: what scaling blended.
    Returns (blended, lit)."""
    w, _, px = picture.readrgb(png)
    colours = set(picture.PALETTE)
    l, t, r, b = box
    lit = mixed = 0
    for y in range(t, b):
        row = px[y * w:(y + 1) * w]
        for v in row[l:r]:
            if v:
                lit += 1
                mixed += v not in colours
    return mixed, lit
