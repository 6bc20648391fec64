#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in a real headless Chromium, driven by chromedriver: the same game as the native
program, pixel for pixel and trace line for trace line, with real key presses, the sound of a
hit, the pace of 60 frames a second whatever the display's rate, and pauses.

Usage: test_browser.py NATIVE_BINARY SITE_DIR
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


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=SITE)
        cls.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        cls.server.daemon_threads = True
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = f"http://127.0.0.1:{cls.server.server_address[1]}/"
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
                                   "document.fullscreenElement.id") == "stage",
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
        self.assertIn("--seed takes a whole number from 0 to 65535, not '70000'",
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
        self.js("window.seen = []; document.addEventListener('visibilitychange', () => "
                "seen.push([document.visibilityState, pixelwall.frame()]));")
        self.driver.switch_to.new_window("tab")
        time.sleep(1.5)
        self.driver.close()
        self.driver.switch_to.window(first)
        seen = self.until(lambda: len(self.js("return seen")) >= 2 and self.js("return seen"),
                          "the page was never hidden and shown again")
        self.assertEqual([v for v, _ in seen[:2]], ["hidden", "visible"])
        self.assertLessEqual(seen[1][1] - seen[0][1], 2, "frames ran while hidden")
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

    def test_budget_size_and_frame_cost(self):
        size = 0
        for name in os.listdir(SITE):
            if name.endswith((".js", ".wasm")):
                with open(os.path.join(SITE, name), "rb") as f:
                    size += len(gzip.compress(f.read(), 9))
        self.assertLessEqual(size, 64 * 1024)
        self.open("?seed=11&keys=1:l+100:d+150:k+300:j")
        self.frameat(400)
        costs = sorted(self.js("return pixelwall.costs()"))
        median = costs[len(costs) // 2] / 1000
        mean = sum(costs) / len(costs) / 1000
        print(f"scripts and WebAssembly {size / 1024:.1f} KB gzipped; main thread per frame: "
              f"median {median:.3f} ms, mean {mean:.3f} ms, of {len(costs)} frames")
        self.assertLessEqual(median, 0.5)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
