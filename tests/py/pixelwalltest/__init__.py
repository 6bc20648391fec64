# SPDX-License-Identifier: MIT
"""What the tests of the window (tests/window) and of the page (tests/web) share: an X server of
their own (display), a run of the game in it (run), the screen's pictures and palette (picture),
a PulseAudio daemon of their own (pulse), a socket that takes every connection and never answers
(silent), and for the page a web server and headless Chromium (browser). A test finds this
folder with

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
"""
