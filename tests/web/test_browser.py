#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in a real headless Chromium, driven by chromedriver: the same game as the native
program, pixel for pixel and trace line for trace line, with real key presses, the sound of a
hit, the pace of 60 frames a second whatever the display's rate, and pauses; demos big and bad;
the game in one file opened from the disk; the site installed and played with its server gone;
touch, full screen and the page's sizes.

Usage: test_browser.py NATIVE_BINARY SITE_DIR
(the game in one file is looked for beside SITE_DIR, as scripts/web writes it; PIXELWALL_SHOTS=DIR
keeps the screenshots of the page's sizes there)
"""
import base64
import functools
import gzip
import http.server
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest import picture  # noqa: E402
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

NATIVE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/pixelwall"
SITE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "build-web/site"
ONEFILE = os.path.join(os.path.dirname(SITE), "pixelwall.html")
SHOTS = os.environ.get("PIXELWALL_SHOTS")
MIB = 1 << 20
W, H = 640, 480


def wallscript(frames):
    """Keys that clear the first wall by frame 473: the paddle swinging, the laser firing."""
    items = []
    for f in range(1, frames + 1):
        k = ""
        if f % 200 == 1:
            k += "j" if (f // 200) % 2 == 0 else "l"
        if f % 4 == 2:
            k += "k"
        if k:
            items.append(f"{f}:{k}")
    return " ".join(items)


def readpng(path):
    """The colour indices of the native screenshot, row after row."""
    rows, _ = picture.readpng(path)
    return bytes(v for row in rows for v in row)


def native(*args):
    r = subprocess.run([NATIVE, "--headless", *args], capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    return r


def fnv1a(lines):
    h = 0xcbf29ce484222325
    for line in lines:
        for b in line.encode():
            h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    """A web server for a folder on a port of its own; shutdown() and server_close() stop it."""
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), functools.partial(
        QuietHandler, directory=directory))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def bigdemo(path, size, seed=5):
    """A valid demo of exactly size bytes: as many keys as fit, four a frame, then comments."""
    head = f"pixelwall-demo 1\nseed {seed}\n"
    lines, used, f = [head], len(head), 0
    endline = "end 999999999\n"
    while True:
        f += 1
        line = f"key {1 + f // 4} {'jlkx'[f % 4]!r}\n".replace('"', "'")
        if used + len(line) + len(endline) + 2 > size:
            break
        lines.append(line)
        used += len(line)
    left = size - used - len(endline)
    while left > 0:  # comment lines, each at most 1000 characters
        n = min(left, 999)
        lines.append("#" * (n - 1) + "\n" if n > 1 else "\n")
        used += n
        left -= n
    lines.append(endline)
    with open(path, "w") as out:
        out.write("".join(lines))
    assert os.path.getsize(path) == size, os.path.getsize(path)
    return f


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = serve(SITE)
        cls.tmp = tempfile.mkdtemp(prefix="pixelwall-web-")
        # Removed even when the browser does not start (and tearDownClass is not called).
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.downloads = os.path.join(cls.tmp, "downloads")
        os.mkdir(cls.downloads)
        o = webdriver.ChromeOptions()
        o.binary_location = "/usr/bin/chromium"
        for a in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--user-data-dir=" + os.path.join(cls.tmp, "profile"),
                  "--window-size=1000,800"]:
            o.add_argument(a)
        if os.geteuid() == 0:
            o.add_argument("--no-sandbox")
        o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
        cls.driver.set_script_timeout(30)
        # A page that never finishes loading is a failure of its own, not a stall of the run.
        cls.driver.set_page_load_timeout(60)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.server.server_close()

    def tearDown(self):
        # Whatever the test did, the page said nothing wrong in the console.
        # (Chromium's hint that reading the canvas back often were faster on the processor is
        # about this test's reading, not the page's.)
        bad = [e for e in self.driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")
               and "willReadFrequently" not in e["message"]]
        self.assertEqual(bad, [])

    # -- helpers
    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, query=""):
        self.driver.get(self.base + "index.html" + query)
        self.until(lambda: self.js("return window.pixelwall && window.pixelwall.frame() > 0"),
                   "the game never started")

    def until(self, cond, what, timeout=60):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            v = cond()
            if v:
                return v
            time.sleep(0.05)
        self.fail(what)

    def ended(self, timeout=90):
        self.until(lambda: self.js("return pixelwall.ended()"), "the game did not end", timeout)

    def shown(self):
        return base64.b64decode(self.js("return pixelwall.shown()"))

    def state(self):
        return self.js("return pixelwall.state()")

    def press(self, keys):
        ActionChains(self.driver).send_keys(keys).perform()

    def frameat(self, n):
        self.until(lambda: self.js("return pixelwall.frame()") >= n, f"frame {n} never came")

    def assertSameScreen(self, native_png, what):
        want = readpng(native_png)
        got = self.shown()
        self.assertEqual(sum(a == b for a, b in zip(got, want)), W * H, what + ": indices")
        c = self.js("return pixelwall.canvas()")
        rgb = base64.b64decode(c["rgb"])
        same = sum(rgb[3 * i:3 * i + 3] == picture.PALETTE[want[i]].to_bytes(3, "big")
                   for i in range(W * H))
        self.assertEqual(same, W * H, what + ": canvas pixels")
        self.assertTrue(c["square"], what + ": each screen pixel a whole square on the canvas")
        return same

    # -- the tests
    def test_scripted_games_match_the_native_screenshot(self):
        cases = [(7, 330, "1:l 150:j 250:d 300:k", 60),
                 (77, 600, wallscript(600), 240)]  # past a cleared wall, at a faster pace
        for seed, frames, keys, fps in cases:
            with self.subTest(seed=seed):
                png = os.path.join(self.tmp, f"native-{seed}.png")
                native("--seed", str(seed), "--frames", str(frames), "--keys", keys,
                       "--screenshot", png)
                q = f"?seed={seed}&frames={frames}&fps={fps}&keys=" + keys.replace(" ", "+")
                self.open(q)
                self.ended()
                self.assertEqual(self.js("return pixelwall.frame()"), frames)
                n = self.assertSameScreen(png, f"seed {seed}")
                print(f"seed {seed}, {frames} frames: {n} of {W * H} pixels match")

    def test_a_larger_page_shows_the_picture_at_a_whole_scale(self):
        png = os.path.join(self.tmp, "native-scaled.png")
        keys = "1:l 150:j 250:d 300:k"
        native("--seed", "7", "--frames", "300", "--keys", keys, "--screenshot", png)
        # Made larger while the game runs: the canvas is drawn afresh at the new scale.
        self.open("?seed=7&frames=300&keys=" + keys.replace(" ", "+"))
        self.assertEqual(self.js("return pixelwall.scale()"), 1)
        try:
            self.driver.set_window_size(1500, 1300)
            self.ended()
            self.assertEqual(self.js("return pixelwall.scale()"), 2)
            self.assertSameScreen(png, "at scale 2")
            # After the game, too, the picture follows the page's size, up to the largest scale.
            self.driver.set_window_size(2900, 2300)
            self.until(lambda: self.js("return pixelwall.scale()") == 4, "not scaled to 4")
            self.assertSameScreen(png, "at scale 4, after the game")
            # A new game at the largest scale finds room for its canvas.
            self.driver.find_element(By.ID, "newgame").click()
            self.until(lambda: 0 < self.js("return pixelwall.frame()") < 300 and
                       not self.js("return pixelwall.ended()"), "no new game")
            self.frameat(30)
            self.driver.set_window_size(1000, 800)
            self.until(lambda: self.js("return pixelwall.scale()") == 1, "not scaled back")
        finally:
            self.driver.set_window_size(1000, 800)

    def test_alt_enter_switches_full_screen_and_the_game_never_sees_it(self):
        self.open("?seed=4")
        self.frameat(10)
        self.press("x")
        self.until(lambda: self.state()["keypress"] == ord("x"), "x never came")
        def chord():
            ActionChains(self.driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(
                Keys.ALT).perform()
        chord()
        self.until(lambda: self.js("return document.fullscreenElement && "
                                   "document.fullscreenElement.id") == "app",
                   "Alt+Enter did not go to full screen")
        time.sleep(0.2)
        self.assertEqual(self.state()["keypress"], ord("x"))
        chord()
        self.until(lambda: self.js("return document.fullscreenElement") is None,
                   "Alt+Enter did not leave full screen")
        self.driver.find_element(By.ID, "fullscreen").click()
        self.until(lambda: self.js("return document.fullscreenElement") is not None,
                   "the button did not go to full screen")
        self.js("document.exitFullscreen()")

    def test_a_bad_address_says_so_and_plays_a_fresh_game(self):
        self.open("?seed=70000&frames=5")
        # In the address's own names.
        self.assertIn("seed= takes a whole number from 0 to 65535, not '70000'",
                      self.driver.find_element(By.ID, "status").text)
        self.frameat(30)  # no frame limit either: nothing of the address was taken
        said = [e["message"] for e in self.driver.get_log("browser")]
        self.assertTrue(any("70000" in m for m in said), said)

    def test_real_keys_move_the_paddle_and_fire_the_laser(self):
        self.open("?seed=3")
        self.frameat(20)
        x0 = self.state()["x"]
        self.press("l")
        self.until(lambda: self.state()["x"] >= x0 + 20, "l did not move the paddle right")
        self.press("j")
        moving = self.state()["x"]
        self.until(lambda: self.state()["x"] <= moving - 20, "j did not move it left")
        self.press("k")
        self.until(lambda: self.state()["ms"] == 1, "k fired no laser")
        # An arrow key comes as 0 and its scan code, and stops the paddle as any other key.
        self.press(Keys.ARROW_UP)
        self.until(lambda: self.state()["keypress"] == 72, "the arrow's scan code never came")
        still = self.state()["x"]
        time.sleep(0.3)
        self.assertEqual(self.state()["x"], still)

    def test_a_cleared_wall_shows_the_message_and_a_new_wall(self):
        # The wall falls in frame 473; frame 474 counts the new wall, and its ball and laser
        # already take two bricks of it.
        keys = wallscript(474)
        png = os.path.join(self.tmp, "newwall.png")
        native("--seed", "77", "--frames", "474", "--keys", keys, "--screenshot", png)
        self.open("?seed=77&fps=240&frames=474&keys=" + keys.replace(" ", "+"))
        # A click starts the sound and types nothing.
        self.driver.find_element(By.ID, "screen").click()
        self.until(lambda: self.js("return pixelwall.audio()") == "running", "no sound")
        self.js("pixelwall.tap(true)")
        # "You win!" in yellow while the speaker sweeps, and gone after it.
        self.until(lambda: self.js("return pixelwall.count(14, 225, 204, 389, 232)") > 50,
                   "no message")
        self.ended()
        time.sleep(0.2)
        self.js("pixelwall.tap(false)")
        # The sweep, 1.8 s of one rising tone, came out without a break of even a millisecond.
        t = self.js("return pixelwall.tapped()")
        samples, rate = t["samples"], t["rate"]
        longest = run = quiet = 0
        for v in samples:
            quiet = quiet + 1 if abs(v) < 0.01 else 0
            run = 0 if quiet >= rate // 1000 else run + 1
            longest = max(longest, run)
        self.assertGreater(longest / rate, 1.7, "the sweep's sound broke off")
        self.assertEqual(self.js("return pixelwall.count(14, 225, 204, 389, 232)"), 0)
        self.assertEqual(self.state()["nblocks"], 36)
        s = self.shown()
        cells = sum(s[(12 + 24 * r) * W + 12 + 120 * c] != 0 for r in range(6) for c in range(6))
        self.assertEqual(cells, 34)
        self.assertSameScreen(png, "the new wall")

    def test_a_saved_demo_replays_natively_to_the_same_trace(self):
        self.open("?seed=4242")
        for k in ["l", "k", "j", "d", "k", "l", "x", "k"]:
            self.press(k)
            time.sleep(0.25)
        self.press(Keys.PAUSE)
        self.until(lambda: self.js("return pixelwall.paused()"), "Pause did not pause")
        frame = self.js("return pixelwall.frame()")
        self.driver.find_element(By.ID, "savedemo").click()
        path = os.path.join(self.downloads, "pixelwall-4242.demo")
        def saved():
            if not os.path.exists(path):
                return None
            with open(path) as f:
                text = f.read()
            return text if text.rstrip().endswith(f"end {frame}") else None
        text = self.until(saved, "no demo was downloaded")
        self.assertEqual(text, self.js("return pixelwall.demo()"))
        self.assertGreaterEqual(text.count("\nkey "), 8)
        trace, png = os.path.join(self.tmp, "replay.jsonl"), os.path.join(self.tmp, "replay.png")
        native("--replay", path, "--trace", trace, "--screenshot", png)
        with open(trace) as f:
            lines = f.read().splitlines(keepends=True)
        self.assertEqual(len(lines), frame)
        # The page's trace covers the frames done; the one in play is at its pause.
        self.assertEqual(fnv1a(lines[:-1]), self.js("return pixelwall.tracehash()"))
        self.assertSameScreen(png, "the paused frame")
        self.press(Keys.PAUSE)

    def test_a_dropped_demo_replays_exactly(self):
        demo = os.path.join(self.tmp, "dropped.demo")
        png = os.path.join(self.tmp, "dropped.png")
        native("--seed", "99", "--frames", "200", "--keys", "1:l 60:k 90:j 120:d", "--record",
               demo, "--force")
        native("--replay", demo, "--screenshot", png)
        self.open("?seed=1")
        drop = self.driver.find_element(By.ID, "demofile")
        # A file that is no demo is refused with the reader's reason; the game goes on.
        bad = os.path.join(self.tmp, "notes.demo")
        with open(bad, "w") as f:
            f.write("seed 5\nend 10\n")
        drop.send_keys(bad)
        self.until(lambda: "not a pixelwall demo" in
                   self.driver.find_element(By.ID, "status").text, "the bad file was not refused")
        self.assertIn("line 1", self.driver.find_element(By.ID, "status").text)
        self.frameat(self.js("return pixelwall.frame()") + 10)
        drop.send_keys(demo)
        self.until(lambda: self.js("return pixelwall.ended()") and
                   self.js("return pixelwall.frame()") == 200, "the demo did not play to its end")
        self.assertSameScreen(png, "the replayed demo")

    def test_the_hit_tone_comes_out_of_the_audio_worklet(self):
        self.open("?seed=5")
        self.assertTrue(self.js("return pixelwall.audio()").startswith("none"))  # not before a key
        self.press("x")
        self.until(lambda: self.js("return pixelwall.audio()") == "running",
                   "the audio never ran")
        self.js("pixelwall.tap(true)")
        self.press("l")
        self.press("k")
        self.until(lambda: self.state()["score"] > 0, "nothing was hit", 30)
        time.sleep(0.3)
        self.js("pixelwall.tap(false)")
        t = self.js("return pixelwall.tapped()")
        rate, s = t["rate"], t["samples"]
        self.assertEqual(rate, 48000)

        # The strongest 20 ms of sound, and its power at the hit's frequency and off it.
        def goertzel(block, hz):
            import math
            w = 2 * math.pi * hz / rate
            c, s1, s2 = 2 * math.cos(w), 0.0, 0.0
            for v in block:
                s1, s2 = v + c * s1 - s2, s1
            return s1 * s1 + s2 * s2 - c * s1 * s2

        n = rate // 50
        blocks = [s[i:i + n] for i in range(0, len(s) - n, n // 2)]
        loud = max(blocks, key=lambda b: sum(v * v for v in b))
        self.assertGreater(max(abs(v) for v in loud), 0.1)
        tone = goertzel(loud, 1193181 / (1193181 // 1200))
        for off in (800, 1600, 3000):
            self.assertGreater(tone, 20 * goertzel(loud, off), f"{off} Hz as loud as the tone")

    def test_sixty_frames_a_second_whatever_the_display_rate(self):
        for hz in (30, 144, 240):
            with self.subTest(display=hz):
                script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
                    "source": "window.requestAnimationFrame = (cb) => "
                              f"setTimeout(() => cb(performance.now()), {1000 / hz});"})
                self.open("?seed=2")
                self.frameat(10)
                f0, t0 = self.js("return [pixelwall.frame(), performance.now()]")
                time.sleep(3)
                f1, t1 = self.js("return [pixelwall.frame(), performance.now()]")
                rate = (f1 - f0) / ((t1 - t0) / 1000)
                # Not faster on a fast display, and not held to the display's rate on a slow one;
                # a loaded machine may lose a few frames.
                self.assertGreater(rate, 45, f"{hz} Hz display")
                self.assertLess(rate, 63, f"{hz} Hz display")
                self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                            {"identifier": script["identifier"]})

    def test_hidden_or_paused_the_game_stands_still(self):
        self.open("?seed=8")
        self.frameat(10)
        first = self.driver.current_window_handle
        self.press("x")  # the sound on
        self.until(lambda: self.js("return pixelwall.audio()") == "running", "no sound")
        self.js("window.seen = []; document.addEventListener('visibilitychange', () => "
                "seen.push([document.visibilityState, pixelwall.frame()]));"
                "window.heard = []; setInterval(() => document.hidden && "
                "heard.push(pixelwall.audio()), 100);")
        self.driver.switch_to.new_window("tab")
        time.sleep(1.5)
        self.driver.close()
        self.driver.switch_to.window(first)
        seen = self.until(lambda: len(self.js("return seen")) >= 2 and self.js("return seen"),
                          "the page was never hidden and shown again")
        self.assertEqual([v for v, _ in seen[:2]], ["hidden", "visible"])
        self.assertLessEqual(seen[1][1] - seen[0][1], 2, "frames ran while hidden")
        # Hidden, the sound card rested too.
        self.assertIn("suspended", self.js("return heard"))
        # The Pause key, and again to go on.
        self.press(Keys.PAUSE)
        at = self.js("return pixelwall.frame()")
        time.sleep(0.5)
        self.assertLessEqual(self.js("return pixelwall.frame()") - at, 1)
        self.assertTrue(self.driver.find_element(By.ID, "paused").is_displayed())
        self.press(Keys.PAUSE)
        self.frameat(at + 20)

    def test_touch_buttons_play_the_game(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
        try:
            self.open("?seed=6")
            buttons = self.driver.find_element(By.ID, "touch")
            self.assertTrue(buttons.is_displayed())
            self.frameat(10)
            x0 = self.state()["x"]
            self.driver.find_element(By.CSS_SELECTOR, "#touch button[data-key=l]").click()
            self.until(lambda: self.state()["x"] >= x0 + 20, "the l button did not move it")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def drop(self, path):
        self.driver.find_element(By.ID, "demofile").send_keys(path)

    def statustext(self):
        return self.driver.find_element(By.ID, "status").text

    def saying(self, words, what, timeout=60):
        return self.until(lambda: words in self.statustext() and self.statustext(), what, timeout)

    def goeson(self):
        """The game still plays: frames go on after whatever happened."""
        at = self.js("return pixelwall.frame()")
        self.frameat(at + 10)

    def test_big_and_bad_demos_get_the_readers_verdict_and_the_game_goes_on(self):
        # The largest demo the reader takes replays; a byte more, or a huge file, is refused
        # before it is read, at once.
        self.open("?seed=1")
        full = os.path.join(self.tmp, "full.demo")
        keys = bigdemo(full, 16 * MIB)
        over = os.path.join(self.tmp, "over.demo")
        shutil.copy(full, over)
        with open(over, "a") as f:
            f.write("\n")
        huge = os.path.join(self.tmp, "huge.demo")
        with open(huge, "wb") as f:
            f.truncate(1 << 30)
        for path in (over, huge):
            with self.subTest(file=os.path.basename(path)):
                self.drop(path)
                self.saying(os.path.basename(path) + ": the file is larger than 16 MiB",
                            "the file was not refused", timeout=10)
                self.goeson()
        self.drop(full)
        self.saying("Replaying full.demo", "the 16 MiB demo did not replay")
        self.until(lambda: self.js("return !pixelwall.ended() && pixelwall.frame() > 20"),
                   "the 16 MiB demo does not play")
        print(f"a 16 MiB demo of {keys} keys replays")
        # After the big one, a small bad one still has its say, and a good one still plays.
        cases = [("nul.demo", b"pixelwall-demo 1\nseed 3\nkey 2 'l'\nend 40\n\0",
                  "a record after the end line"),
                 ("crlf.demo", b"pixelwall-demo 1\r\nseed 3\r\nend 0\r\n",
                  "frame '0' is not a whole number")]
        for name, text, verdict in cases:
            with self.subTest(file=name):
                path = os.path.join(self.tmp, name)
                with open(path, "wb") as f:
                    f.write(text)
                native_run = subprocess.run([NATIVE, "--headless", "--replay", path],
                                            capture_output=True, text=True, timeout=60)
                self.assertNotEqual(native_run.returncode, 0)
                self.assertIn(verdict, native_run.stderr)
                self.drop(path)
                self.saying(name + ": ", "no verdict on " + name)
                self.assertIn(verdict, self.statustext())
                self.goeson()
        # Without an end line it plays to its last key, with the program's warning.
        cut = os.path.join(self.tmp, "cut.demo")
        with open(cut, "w") as f:
            f.write("pixelwall-demo 1\nseed 3\nkey 2 'l'\nkey 30 'j'\n")
        said = subprocess.run([NATIVE, "--headless", "--replay", cut], capture_output=True,
                              text=True, timeout=60).stderr
        self.assertIn("has no end line", said)
        self.drop(cut)
        self.saying("no end line", "no warning for a demo without an end line")
        self.until(lambda: self.js("return pixelwall.ended() && pixelwall.frame() === 30"),
                   "the cut demo did not play to its last key")

    def test_no_room_for_a_demo_is_said_and_the_game_goes_on(self):
        self.open("?seed=2")
        self.frameat(5)
        demo = os.path.join(self.tmp, "many.demo")
        keys = bigdemo(demo, 300 * 1024, seed=9)
        # The page's memory taken up to its ceiling, but for a megabyte: the file's bytes fit,
        # what reading them takes does not.
        held = self.js("""
            const held = [];
            for (let size = 1 << 20; size >= 64; size >>= 1)
              for (let p; (p = Module._malloc(size)); ) held.push(p);
            Module._free(held.shift());
            window.held = held;
            return held.length;""")
        self.assertGreater(held, 100)
        self.drop(demo)
        self.saying("many.demo: ", "nothing was said")
        self.assertIn("no room", self.statustext())
        self.goeson()
        self.js("for (const p of held) Module._free(p); held = [];")
        self.drop(demo)
        self.saying("Replaying many.demo", f"the demo of {keys} keys did not replay with room")
        self.goeson()

    def onefile(self):
        self.assertTrue(os.path.exists(ONEFILE), "scripts/web wrote no " + ONEFILE)
        return "file://" + ONEFILE

    def test_the_game_in_one_file_plays_sounds_and_saves_from_the_disk(self):
        with open(ONEFILE, "rb") as f:
            print(f"pixelwall.html: {len(gzip.compress(f.read(), 9)) / 1024:.1f} KB gzipped")
        seed, frames, keys = 7, 330, "1:l 150:j 250:d 300:k"
        png = os.path.join(self.tmp, "onefile.png")
        native("--seed", str(seed), "--frames", str(frames), "--keys", keys, "--screenshot", png)
        self.driver.get(self.onefile() + f"?seed={seed}&frames={frames}&keys=" +
                        keys.replace(" ", "+"))
        self.until(lambda: self.js("return window.pixelwall && pixelwall.frame() > 0"),
                   "the game in one file never started")
        self.driver.find_element(By.ID, "screen").click()  # the sound starts, no key is typed
        self.until(lambda: self.js("return pixelwall.audio()") == "running",
                   "the worklet did not start from the disk")
        self.ended()
        n = self.assertSameScreen(png, "pixelwall.html")
        print(f"pixelwall.html from the disk: {n} of {W * H} pixels match")
        # New game, a key, and the demo saved.
        self.press(Keys.ENTER)
        self.until(lambda: not self.js("return pixelwall.ended()"), "Enter started no game")
        self.frameat(5)
        self.js("document.getElementById('savedemo').click()")
        got = self.until(lambda: [n for n in os.listdir(self.downloads)
                                  if n.startswith("pixelwall-") and n.endswith(".demo")
                                  and n != "pixelwall-4242.demo"], "no demo saved from the disk")
        with open(os.path.join(self.downloads, got[0])) as f:
            self.assertTrue(f.read().startswith("pixelwall-demo 1\n"))
        for name in got:
            os.remove(os.path.join(self.downloads, name))

    def test_the_site_opened_from_a_folder_says_what_to_do(self):
        self.driver.get("file://" + os.path.join(SITE, "index.html"))
        over = self.driver.find_element(By.ID, "over")
        self.assertTrue(over.is_displayed())
        self.assertIn("Open pixelwall.html", over.text)
        self.assertIn("serve this folder", over.text)
        for b in ("newgame", "savedemo", "pause"):
            self.driver.find_element(By.ID, b).click()  # nothing to do, and nothing throws
        self.assertEqual(self.js("return pixelwall.frame()"), 0)

    def test_the_site_installs_plays_offline_and_takes_its_updates(self):
        # A copy of the site, so that a new build of it can be made here.
        copy = os.path.join(self.tmp, "site-copy")
        shutil.copytree(SITE, copy)
        server, base = serve(copy)
        try:
            self.driver.get(base + "index.html?seed=3")
            self.until(lambda: self.js("return pixelwall.frame() > 0"), "no game")
            # It takes charge of the page that registered it, its copy made.
            self.until(lambda: self.js("return !!navigator.serviceWorker.controller"),
                       "the service worker took no charge", 30)
            first = self.js("return caches.keys()")
            with open(os.path.join(copy, "sw.js")) as f:
                self.assertIn(f"'{first[0]}'", f.read())
            manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(manifest.get("errors"), [])
            self.assertEqual(self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                             {"installabilityErrors": []})
            # A new build: its service worker has a cache of its own, and the old one goes.
            with open(os.path.join(copy, "page.js"), "a") as f:
                f.write("// a new build\n")
            here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
            page = os.path.join(here, "src", "hosts", "web", "page")
            subprocess.run(["cmake", "-DSITE=" + copy, "-DIN=" + os.path.join(page, "sw.js.in"),
                            "-DOUT=" + os.path.join(copy, "sw.js"), "-DVERSION=0",
                            "-P", os.path.join(page, "serviceworker.cmake")], check=True)
            # (The test's browser makes no checks of its own in the background: it is asked.)
            self.js("return navigator.serviceWorker.getRegistration().then((r) => r.update())")
            def replaced():
                self.driver.refresh()
                time.sleep(0.5)
                keys = self.js("return caches.keys()")
                return len(keys) == 1 and keys[0] != first[0] and keys
            self.until(replaced, "the new build did not replace the old copy", 30)
            # And it holds the new build's files, not the browser's copies of the old.
            self.assertTrue(self.js("return caches.match('page.js').then((r) => r.text())")
                            .endswith("// a new build\n"))
        finally:
            server.shutdown()
            server.server_close()
        # The server gone: the site still loads and plays.
        self.driver.get(base + "index.html?seed=4")
        self.until(lambda: self.js("return window.pixelwall && pixelwall.frame() > 30"),
                   "the page did not play offline")
        self.assertGreater(W * 144 - self.js("return pixelwall.count(0, 0, 0, 639, 143)"), 0,
                           "no wall on the offline page")
        self.js("return navigator.serviceWorker.getRegistrations().then("
                "(rs) => Promise.all(rs.map((r) => r.unregister())))")

    def test_a_key_ends_the_pause_and_is_swallowed(self):
        self.open("?seed=12")
        self.frameat(10)
        self.press("x")
        self.until(lambda: self.state()["keypress"] == ord("x"), "x never came")
        self.press(Keys.PAUSE)
        self.until(lambda: self.js("return pixelwall.paused()"), "not paused")
        self.press("j")  # ends the pause, and the game never reads it
        self.until(lambda: not self.js("return pixelwall.paused()"), "j did not end the pause")
        self.assertFalse(self.driver.find_element(By.ID, "paused").is_displayed())
        at = self.js("return pixelwall.frame()")
        self.frameat(at + 10)
        self.assertEqual(self.state()["keypress"], ord("x"))
        # The Pause button's pause ends the same way.
        self.driver.find_element(By.ID, "pause").click()
        self.until(lambda: self.js("return pixelwall.paused()"), "the button did not pause")
        self.press("l")
        self.until(lambda: not self.js("return pixelwall.paused()"), "l did not end the pause")
        self.frameat(self.js("return pixelwall.frame()") + 10)
        self.assertEqual(self.state()["keypress"], ord("x"))

    def test_a_resting_page_asks_for_no_frames_and_stops_its_sound(self):
        self.open("?seed=13&frames=200")
        self.press("x")
        self.until(lambda: self.js("return pixelwall.audio()") == "running", "no sound")
        def still(what):
            asked = self.js("return pixelwall.rests.frames")
            time.sleep(1)
            self.assertEqual(self.js("return pixelwall.rests.frames"), asked, what)
            self.assertEqual(self.js("return pixelwall.audio()"), "suspended", what)
        self.press(Keys.PAUSE)
        self.until(lambda: self.js("return pixelwall.resting()"), "not paused")
        time.sleep(0.3)
        still("paused")
        # A paused page that is made larger draws its picture at the new scale.
        try:
            self.driver.set_window_size(1500, 1300)
            self.until(lambda: self.js("return pixelwall.scale()") == 2, "not rescaled")
        finally:
            self.driver.set_window_size(1000, 800)
        self.until(lambda: self.js("return pixelwall.scale()") == 1, "not rescaled back")
        self.press(Keys.PAUSE)
        self.until(lambda: self.js("return pixelwall.audio()") == "running", "no sound again")
        self.ended()
        time.sleep(1)
        still("ended")
        self.assertTrue(self.driver.find_element(By.ID, "over").is_displayed())
        # A tap on the picture: a new game, and the sound again.
        self.driver.find_element(By.ID, "screen").click()
        self.until(lambda: not self.js("return pixelwall.ended()"), "the tap started no game")
        self.until(lambda: self.js("return pixelwall.audio()") == "running", "no sound after")

    def test_the_windows_comforts(self):
        self.open("?seed=14")
        self.js("localStorage.clear()")
        self.open("?seed=14&map=arrows")
        self.frameat(10)
        # The arrows key map, from the address, kept for the next visit.
        self.assertTrue(self.driver.find_element(By.ID, "arrows").is_selected())
        x0 = self.state()["x"]
        self.press(Keys.ARROW_RIGHT)
        self.until(lambda: self.state()["x"] >= x0 + 20, "Right did not move the paddle")
        self.open("?seed=14")
        self.assertTrue(self.driver.find_element(By.ID, "arrows").is_selected())
        self.driver.find_element(By.ID, "arrows").click()  # off, and kept so
        self.open("?seed=14")
        self.assertFalse(self.driver.find_element(By.ID, "arrows").is_selected())
        self.frameat(10)
        self.press(Keys.ARROW_RIGHT)
        self.until(lambda: self.state()["keypress"] == 77, "Right typed no scan code unmapped")
        self.open("?seed=14&map=wasd")
        self.assertIn("map= is arrows or off, not 'wasd'", self.statustext())
        # Caps Lock: a notice, as the window's title has.
        self.js("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'J', code: 'KeyJ', "
                "modifierCapsLock: true}))")
        self.assertTrue(self.driver.find_element(By.ID, "notice").is_displayed())
        self.press("j")
        self.assertFalse(self.driver.find_element(By.ID, "notice").is_displayed())
        # The mute button says what pressing it does.
        mute = self.driver.find_element(By.ID, "mute")
        self.assertEqual(mute.text, "Mute")
        mute.click()
        self.assertEqual(mute.text, "Unmute")
        mute.click()
        # Ctrl+. puts the keys on the buttons; the game reads none of them; Esc gives them back.
        self.press("x")
        self.until(lambda: self.state()["keypress"] == ord("x"), "x never came")
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(".").key_up(
            Keys.CONTROL).perform()
        self.assertEqual(self.js("return document.activeElement.id"), "savedemo")
        self.press(Keys.TAB)
        self.assertEqual(self.js("return document.activeElement.id"), "playdemo")
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT).perform()
        self.assertEqual(self.js("return document.activeElement.id"), "savedemo")
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.press(Keys.ENTER)
        self.until(lambda: any(n.endswith(".demo") for n in os.listdir(self.downloads)),
                   "Enter on Save demo saved nothing")
        self.press(" ")
        time.sleep(0.2)
        self.assertEqual(self.state()["keypress"], ord("x"), "a key on the buttons reached the game")
        self.press(Keys.ESCAPE)
        self.press("z")
        self.until(lambda: self.state()["keypress"] == ord("z"), "the keys did not come back")
        # After the game, Enter starts another.
        self.press("q")
        self.ended()
        self.assertIn("Enter", self.driver.find_element(By.ID, "over").text)
        self.press(Keys.ENTER)
        self.until(lambda: not self.js("return pixelwall.ended()"), "Enter started no game")
        self.assertNotEqual(self.state() and self.state()["keypress"], 13)

    # -- sizes
    def sized(self, width, height, phone):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": phone})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone})

    def unsized(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def layout(self):
        return self.js("""
            const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
                                  return [r.left, r.top, r.right, r.bottom]; };
            const d = document.documentElement;
            return { w: innerWidth, h: innerHeight, sw: d.scrollWidth, sh: d.scrollHeight,
                     screen: box('screen'), side: box('side'), touch: box('touch'),
                     bar: box('bar'), status: box('status') };""")

    def assertFits(self, what):
        g = self.layout()
        self.assertLessEqual(g["sw"], g["w"], what + ": a horizontal scroll bar")
        self.assertLessEqual(g["sh"], g["h"], what + ": a vertical scroll bar")
        for part in ("screen", "bar", "status"):
            l, t, r, b = g[part]
            self.assertTrue(l >= -0.5 and t >= -0.5 and r <= g["w"] + 0.5 and b <= g["h"] + 0.5,
                            f"{what}: the {part} is not all on the page: {g[part]}")
        s, o = g["screen"], g["side"]
        apart = s[2] <= o[0] + 0.5 or s[3] <= o[1] + 0.5
        self.assertTrue(apart, f"{what}: the picture lies over the controls: {s} {o}")
        return g

    def test_every_page_size_fits_with_no_scroll_bar(self):
        long_seed = "9" * 400
        cases = [(1366, 768, False, "?seed=21"), (390, 844, True, "?seed=21"),
                 (844, 390, True, "?seed=21"), (667, 375, True, "?seed=21"),
                 (320, 480, True, "?seed=21"), (1000, 800, False, "?seed=" + long_seed)]
        try:
            for width, height, phone, query in cases:
                with self.subTest(size=f"{width}x{height}", query=query[:12]):
                    self.sized(width, height, phone)
                    self.open(query)
                    self.frameat(20)
                    time.sleep(0.2)
                    g = self.assertFits(f"{width}x{height}")
                    if len(query) > 100:  # the address's error, said in the console too
                        said = [e["message"] for e in self.driver.get_log("browser")]
                        self.assertTrue(any("seed= takes" in m for m in said), said)
                    if phone:
                        self.assertTrue(self.driver.find_element(By.ID, "touch").is_displayed())
                    if (width, height) == (844, 390):
                        high = g["screen"][3] - g["screen"][1]
                        print(f"844x390: the picture is {high:.0f} px high")
                        self.assertGreaterEqual(high, 360)
                    if SHOTS:
                        self.driver.save_screenshot(os.path.join(SHOTS, f"{width}x{height}.png"))
            # A bad demo with a long name wraps its message, and the picture is fitted again.
            self.sized(667, 375, True)
            self.open("?seed=21")
            bad = os.path.join(self.tmp, "pixelwall-28319 (1) with a long name that wraps.demo")
            with open(bad, "w") as f:
                f.write("seed 5\n")
            self.drop(bad)
            self.saying("not a pixelwall demo", "the bad demo was not refused")
            time.sleep(0.3)
            self.assertFits("667x375, a wrapped message")
            if SHOTS:
                self.driver.save_screenshot(os.path.join(SHOTS, "667x375-message.png"))
        finally:
            self.unsized()

    def test_full_screen_on_a_touch_screen_keeps_the_buttons(self):
        try:
            self.sized(844, 390, True)
            self.open("?seed=6")
            self.frameat(10)
            self.driver.find_element(By.ID, "fullscreen").click()
            self.until(lambda: self.js("return document.fullscreenElement && "
                                       "document.fullscreenElement.id") == "app",
                       "the page did not go to full screen")
            time.sleep(0.3)
            self.assertTrue(self.driver.find_element(By.ID, "touch").is_displayed())
            self.assertFits("full screen")
            x0 = self.state()["x"]
            self.driver.find_element(By.CSS_SELECTOR, "#touch button[data-key=l]").click()
            self.until(lambda: self.state()["x"] >= x0 + 20, "the l button did not move it")
            if SHOTS:
                self.driver.save_screenshot(os.path.join(SHOTS, "844x390-fullscreen.png"))
            way_out = self.driver.find_element(By.ID, "fullscreen")
            self.assertEqual(way_out.text, "Leave full screen")
            way_out.click()
            self.until(lambda: self.js("return document.fullscreenElement") is None,
                       "no way out of full screen")
        finally:
            self.unsized()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
