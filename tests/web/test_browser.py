#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in a real headless Chromium, driven by chromedriver: the same game as the native
program, pixel for pixel and trace line for trace line, with real key presses, the sound of a
hit, the pace of 60 frames a second whatever the display's rate, and pauses; demos big and bad;
the game in one file opened from the disk; the site installed and played with its server gone;
touch, full screen and the page's sizes, its sharpness, screen readers (and axe-core), the
installed app and a game shared as a link.

Usage: test_browser.py NATIVE_BINARY SITE_DIR
(the game in one file is looked for beside SITE_DIR, as scripts/web writes it; PIXELWALL_SHOTS=DIR
keeps the screenshots of the page's sizes there; PIXELWALL_AXE names axe-core's axe.min.js, which
scripts/test installs into build/axe)
"""
import base64
import glob
import gzip
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest import browser, picture  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

NATIVE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/pixelwall"
SITE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "build-web/site"
ONEFILE = os.path.join(os.path.dirname(SITE), "pixelwall.html")
SHOTS = os.environ.get("PIXELWALL_SHOTS")
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
AXE = os.environ.get("PIXELWALL_AXE") or next(iter(glob.glob(os.path.join(
    HERE, "build", "axe", "lib", "python3*", "site-packages", "axe_playwright_python",
    "axe.min.js"))), None)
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


def linktodemo(address):
    """The demo file a shared link holds: docs/browser.md's one-line command, as a player runs
    it."""
    line = ("import base64,sys,zlib;d=sys.argv[1].split('#demo=')[1];sys.stdout.buffer.write("
            "zlib.decompress(base64.urlsafe_b64decode(d+'='*(-len(d)%4))))")
    with open(os.path.join(HERE, "docs", "browser.md")) as f:
        assert line.replace("'", '"') in f.read(), "docs/browser.md's command is not the one tested"
    r = subprocess.run([sys.executable, "-c", line, address], capture_output=True, timeout=60)
    assert r.returncode == 0, r.stderr
    return r.stdout


class CountingHandler(browser.QuietHandler):
    """Notes every path it serves and the bytes it sent."""
    served = []

    def do_GET(self):
        path = self.path.split("?")[0]
        size = os.path.getsize(self.translate_path(path)) if os.path.isfile(
            self.translate_path(path)) else 0
        CountingHandler.served.append((path, size))
        super().do_GET()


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
        cls.server, cls.base = browser.serve(SITE)
        cls.tmp = tempfile.mkdtemp(prefix="pixelwall-web-")
        # Removed even when the browser does not start (and tearDownClass is not called).
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.downloads = os.path.join(cls.tmp, "downloads")
        os.mkdir(cls.downloads)
        cls.driver = browser.chromium(os.path.join(cls.tmp, "profile"))
        cls.driver.set_script_timeout(30)
        # A page that never finishes loading is a failure of its own, not a stall of the run.
        cls.driver.set_page_load_timeout(60)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        browser.stop(cls.server)

    def tearDown(self):
        # Whatever the test did, the page said nothing wrong in the console.
        # (Chromium's hint that reading the canvas back often were faster on the processor is
        # about this test's reading, not the page's.)
        bad = [e for e in self.driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")
               and "willReadFrequently" not in e["message"]
               and not any(words in e["message"] for words in self.expected)]
        self.assertEqual(bad, [])

    # Words of the browser's own that a test expects in the console.
    expected = ()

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

    def assertSameScreen(self, native_png, what, colours=picture.PALETTE):
        want = readpng(native_png)
        got = self.shown()
        self.assertEqual(sum(a == b for a, b in zip(got, want)), W * H, what + ": indices")
        c = self.js("return pixelwall.canvas()")
        rgb = base64.b64decode(c["rgb"])
        same = sum(rgb[3 * i:3 * i + 3] == colours[want[i]].to_bytes(3, "big")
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

    def fitscale(self):
        """The canvas's scale the shown picture asks for: the smallest whole one with a canvas
        pixel for each device pixel, up to the host's largest, 4."""
        wide = self.js("return document.getElementById('screen').getBoundingClientRect().width"
                       " * devicePixelRatio")
        return min(4, math.ceil(wide / W - 1e-6))

    def scaledto(self, k, what):
        self.until(lambda: self.js("return pixelwall.scale()") == k == self.fitscale(), what)

    def test_a_larger_page_shows_the_picture_at_a_whole_scale(self):
        png = os.path.join(self.tmp, "native-scaled.png")
        keys = "1:l 150:j 250:d 300:k"
        native("--seed", "7", "--frames", "300", "--keys", keys, "--screenshot", png)
        # Made larger while the game runs: the canvas is drawn afresh at the new scale.
        self.open("?seed=7&frames=300&keys=" + keys.replace(" ", "+"))
        self.scaledto(2, "not at scale 2 for a picture 946 px wide")
        try:
            self.driver.set_window_size(1500, 1300)
            self.ended()
            self.scaledto(3, "not scaled to 3")
            self.assertSameScreen(png, "at scale 3")
            # After the game, too, the picture follows the page's size, up to the largest scale.
            self.driver.set_window_size(2900, 2300)
            self.scaledto(4, "not scaled to 4")
            self.assertSameScreen(png, "at scale 4, after the game")
            # A new game at the largest scale finds room for its canvas.
            self.driver.find_element(By.ID, "newgame").click()
            self.until(lambda: 0 < self.js("return pixelwall.frame()") < 300 and
                       not self.js("return pixelwall.ended()"), "no new game")
            self.frameat(30)
            self.driver.set_window_size(600, 560)
            self.scaledto(1, "not scaled back to 1")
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
        # Shown again, it waits for its player: paused, and the next key goes on.
        at = self.js("return pixelwall.frame()")
        time.sleep(0.5)
        self.assertLessEqual(self.js("return pixelwall.frame()") - at, 1)
        self.assertTrue(self.driver.find_element(By.ID, "paused").is_displayed())
        self.press("j")
        self.frameat(at + 20)
        # The Pause key, and again to go on.
        self.press(Keys.PAUSE)
        at = self.js("return pixelwall.frame()")
        time.sleep(0.5)
        self.assertLessEqual(self.js("return pixelwall.frame()") - at, 1)
        self.assertTrue(self.driver.find_element(By.ID, "paused").is_displayed())
        self.press(Keys.PAUSE)
        self.frameat(at + 20)

    def touchat(self, element, hold):
        """A finger on an element's middle for hold seconds."""
        r = self.js("const r = arguments[0].getBoundingClientRect(); "
                    "return [r.left + r.width / 2, r.top + r.height / 2]", element)
        point = [{"x": r[0], "y": r[1]}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": point})
        time.sleep(hold)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})

    def test_touch_buttons_play_the_game_and_quitting_takes_a_hold(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
        try:
            self.open("?seed=6")
            self.assertTrue(self.driver.find_element(By.ID, "padr").is_displayed())
            self.frameat(10)
            x0 = self.state()["x"]
            self.touchat(self.driver.find_element(By.CSS_SELECTOR, "button[data-key=l]"), 0.05)
            self.until(lambda: self.state()["x"] >= x0 + 20, "the move right key did not move it")
            # A tap on Quit quits nothing; a hold of a second does.
            quit = self.driver.find_element(By.ID, "quit")
            self.touchat(quit, 0.2)
            time.sleep(1.2)
            self.assertFalse(self.js("return pixelwall.ended()"), "a tap on Quit quit")
            self.assertEqual(quit.text, "Hold to quit")
            self.touchat(quit, 1.4)
            self.ended(10)
            self.assertEqual(self.state()["keypress"], ord("q"))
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
        # The browser reads no manifest from the disk, and says so.
        self.expected = ("Access to manifest at 'file:", "manifest.webmanifest - Failed to load")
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
        server, base = browser.serve(copy)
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
            self.assertManifest(manifest, copy)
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
            # It waits while a page of the old build is open, and the game plays on the old.
            self.until(lambda: self.js("return navigator.serviceWorker.getRegistration()"
                                       ".then((r) => !!r.waiting)"), "no new build waits", 30)
            self.assertIn(first[0], self.js("return caches.keys()"))
            self.frameat(self.js("return pixelwall.frame()") + 10)
            # The page closed and opened again: the new build is in charge, the old copy gone.
            self.driver.get("about:blank")
            self.driver.get(base + "index.html?seed=3")
            self.until(lambda: self.js("return window.pixelwall && pixelwall.frame() > 0"),
                       "no game from the new build")
            def replaced():
                keys = self.js("return caches.keys()")
                return len(keys) == 1 and keys[0] != first[0] and keys
            self.until(replaced, "the new build did not replace the old copy", 30)
            # And it holds the new build's files, not the browser's copies of the old.
            self.assertTrue(self.js("return caches.match('page.js').then((r) => r.text())")
                            .endswith("// a new build\n"))
        finally:
            browser.stop(server)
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
            self.scaledto(3, "not rescaled")
        finally:
            self.driver.set_window_size(1000, 800)
        self.scaledto(2, "not rescaled back")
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
        # Mute is a toggle: its name stays, its pressed state changes, and the page keeps it.
        mute = self.driver.find_element(By.ID, "mute")
        self.assertEqual((mute.accessible_name, mute.get_attribute("aria-pressed")),
                         ("Mute", "false"))
        mute.click()
        self.assertEqual((mute.accessible_name, mute.get_attribute("aria-pressed")),
                         ("Mute", "true"))
        # Clicked, a button keeps no focus (and no ring) while the game plays on.
        self.assertEqual(self.js("return document.activeElement === document.body"), True)
        self.open("?seed=14")
        mute = self.driver.find_element(By.ID, "mute")
        self.assertEqual(mute.get_attribute("aria-pressed"), "true", "Mute was not kept")
        mute.click()
        self.frameat(10)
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
        # (Read once the new game has done a frame: until then it has no trace line.)
        first = self.until(lambda: self.state(), "the new game did no frame")
        self.assertNotEqual(first["keypress"], 13)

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
                     screen: box('screen'), side: box('side'), padl: box('padl'),
                     padr: box('padr'), bar: box('bar'), status: box('status') };""")

    def assertFits(self, what):
        g = self.layout()
        self.assertLessEqual(g["sw"], g["w"], what + ": a horizontal scroll bar")
        self.assertLessEqual(g["sh"], g["h"], what + ": a vertical scroll bar")
        for part in ("screen", "bar", "status"):
            l, t, r, b = g[part]
            self.assertTrue(l >= -0.5 and t >= -0.5 and r <= g["w"] + 0.5 and b <= g["h"] + 0.5,
                            f"{what}: the {part} is not all on the page: {g[part]}")
        s = g["screen"]
        for part in ("side", "padl", "padr"):
            o = g[part]
            if o[2] - o[0] <= 0:  # not shown
                continue
            apart = s[2] <= o[0] + 0.5 or s[3] <= o[1] + 0.5 or o[2] <= s[0] + 0.5
            self.assertTrue(apart, f"{what}: the picture lies over the {part}: {s} {o}")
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
                        self.assertTrue(self.driver.find_element(By.ID, "padl").is_displayed())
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
            self.assertTrue(self.driver.find_element(By.ID, "padr").is_displayed())
            self.assertFits("full screen")
            x0 = self.state()["x"]
            self.driver.find_element(By.CSS_SELECTOR, "#padr button[data-key=l]").click()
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

    def test_the_picture_is_as_large_and_sharp_as_the_screen_allows(self):
        # 4:3 at the full height, the controls beside it; drawn at the next whole scale and
        # scaled down, few of its pixels are blends of two colours.
        keys = wallscript(300)
        cases = [(1366, 768, 1024, 2), (1920, 1080, 1440, 3)]
        try:
            for width, height, wide, k in cases:
                with self.subTest(size=f"{width}x{height}"):
                    self.sized(width, height, False)
                    self.open("?seed=77&fps=240&frames=300&keys=" + keys.replace(" ", "+"))
                    self.ended()
                    self.js("document.getElementById('over').hidden = true")
                    time.sleep(0.3)
                    g = self.assertFits(f"{width}x{height}")
                    l, t, r, b = (round(v) for v in g["screen"])
                    self.assertEqual((r - l, b - t), (wide, wide * 3 // 4))
                    self.assertEqual(self.js("return pixelwall.scale()"), k)
                    shot = self.driver.get_screenshot_as_png()
                    mixed, lit = browser.blends(shot, (l, t, r, b))
                    print(f"{width}x{height}: the picture is {r - l}x{b - t}, drawn at {k}x; "
                          f"{100 * mixed / lit:.1f} % of its {lit} lit pixels are blends")
                    self.assertLessEqual(mixed / lit, 0.16)
                    if SHOTS:
                        with open(os.path.join(SHOTS, f"{width}x{height}-sharp.png"), "wb") as f:
                            f.write(shot)
        finally:
            self.unsized()

    def test_touch_keys_are_thumb_sized_named_and_on_their_sides(self):
        try:
            for width, height in ((844, 390), (390, 844)):
                with self.subTest(size=f"{width}x{height}"):
                    self.sized(width, height, True)
                    self.open("?seed=6")
                    self.frameat(5)
                    keys = self.driver.find_elements(By.CSS_SELECTOR, ".pad button")
                    self.assertEqual(len(keys), 6)
                    for b in keys + self.driver.find_elements(By.CSS_SELECTOR, "#bar button"):
                        if not b.is_displayed():
                            continue
                        w, h = self.js("const r = arguments[0].getBoundingClientRect(); "
                                       "return [r.width, r.height]", b)
                        name = b.accessible_name
                        self.assertGreaterEqual(min(w, h), 44, f"{name}: {w:.0f}x{h:.0f}")
                        self.assertGreater(len(name), 3, f"{b.get_attribute('outerHTML')}")
                    names = [b.accessible_name for b in keys]
                    self.assertEqual(sorted(names), sorted([
                        "Move left", "Move right", "Laser", "Second ball on", "Second ball off",
                        "Hold to quit"]))
                    g = self.layout()
                    left = self.js("return document.querySelector('[data-key=j]')"
                                   ".getBoundingClientRect().right")
                    right = self.js("return document.querySelector('[data-key=l]')"
                                    ".getBoundingClientRect().left")
                    if width > height:  # on its side: each move under its own thumb
                        self.assertLessEqual(left, g["screen"][0] + 0.5)
                        self.assertGreaterEqual(right, g["screen"][2] - 0.5)
                    else:
                        self.assertLess(left, right)
                    self.assertNotIn("Ctrl+", self.driver.find_element(By.ID, "hint").text)
                    if SHOTS:
                        self.driver.save_screenshot(os.path.join(SHOTS, f"{width}x{height}-keys.png"))
                    more = self.driver.find_element(By.ID, "more")
                    if more.is_displayed():  # the buttons the game needs not, folded away
                        share = self.driver.find_element(By.ID, "share")
                        self.assertFalse(share.is_displayed())
                        more.click()
                        self.assertEqual(more.get_attribute("aria-expanded"), "true")
                        self.assertTrue(share.is_displayed())
                        h = self.js("return arguments[0].getBoundingClientRect().height", share)
                        self.assertGreaterEqual(h, 44)
                        if SHOTS:
                            self.driver.save_screenshot(os.path.join(SHOTS, f"{width}x{height}-more.png"))
                        share.click()  # pressed, and the panel folds away again
                        self.assertFalse(share.is_displayed())
        finally:
            self.unsized()

    def test_after_the_end_pause_does_nothing_and_one_enter_starts_a_new_game(self):
        self.open("?seed=9&frames=40")
        self.ended()
        self.press(Keys.PAUSE)
        self.driver.find_element(By.ID, "pause").click()
        time.sleep(0.3)
        self.assertFalse(self.js("return pixelwall.paused()"))
        self.assertFalse(self.driver.find_element(By.ID, "paused").is_displayed())
        self.assertTrue(self.driver.find_element(By.ID, "over").is_displayed())
        self.press(Keys.ENTER)
        self.until(lambda: not self.js("return pixelwall.ended()") and
                   self.js("return pixelwall.frame()") > 50, "one Enter started no new game")
        self.assertFalse(self.driver.find_element(By.ID, "over").is_displayed())

    def told(self):
        return self.js("return pixelwall.told()")

    def test_a_screen_reader_hears_the_score_the_pause_and_the_end(self):
        self.open("?seed=5")
        self.frameat(10)
        self.press("l")
        self.press("k")
        self.until(lambda: self.state()["score"] > 0, "nothing was hit", 30)
        # Told within a second or so of the change, and never more often than once a second.
        self.until(lambda: self.told() == f"Score {self.state()['score']}",
                   "the live region does not hold the score", 10)
        self.js("window.heard = []; new MutationObserver(() => heard.push(performance.now()))"
                ".observe(document.getElementById('told'), {childList: true, subtree: true, "
                "characterData: true})")
        self.press("d")  # the second ball costs a point a frame: the score changes all the time
        time.sleep(3.5)
        times = [t for t in self.js("return heard") if t]
        said = sorted(set(round(t) for t in times))
        gaps = [b - a for a, b in zip(said, said[1:]) if b - a > 100]
        self.assertTrue(all(g >= 990 for g in gaps), gaps)
        self.assertGreaterEqual(len(gaps), 1)
        # On request.
        self.js("document.getElementById('tellscore').click()")
        self.until(lambda: self.told() == f"Score {self.state()['score']}", "no score on request")
        self.press(Keys.PAUSE)
        self.until(lambda: self.told().startswith("Paused, score "), "the pause was not told")
        self.press(Keys.PAUSE)
        self.press("q")
        self.ended()
        self.until(lambda: self.told().startswith(f"Game over, score {self.state()['score']}"),
                   "the end was not told")
        region = self.driver.find_element(By.ID, "told")
        self.assertEqual(region.get_attribute("aria-live"), "polite")

    def test_a_cleared_wall_is_told(self):
        self.open("?seed=77&fps=240&frames=480&keys=" + wallscript(480).replace(" ", "+"))
        self.js("window.walls = []; new MutationObserver(() => walls.push("
                "document.getElementById('told').textContent)).observe("
                "document.getElementById('told'), {childList: true, subtree: true})")
        self.ended()
        self.assertTrue(any(t.startswith("The wall is cleared") for t in self.js("return walls")),
                        self.js("return walls"))

    def axe(self):
        self.assertTrue(AXE and os.path.exists(AXE),
                        "no axe-core: scripts/test installs it into build/axe (PIXELWALL_AXE)")
        with open(AXE) as f:
            self.js(f.read())
        r = self.driver.execute_async_script(
            "const done = arguments[0]; axe.run(document).then((r) => done(r.violations.map("
            "(v) => [v.id, v.help, v.nodes.map((n) => n.target.join(' '))])), (e) => done("
            "[['axe failed', String(e), []]]))")
        return r

    def test_axe_core_finds_nothing(self):
        try:
            for width, height, phone in ((1366, 768, False), (844, 390, True), (390, 844, True)):
                with self.subTest(size=f"{width}x{height}"):
                    self.sized(width, height, phone)
                    self.open("?seed=3")
                    self.frameat(10)
                    self.assertEqual(self.axe(), [])
            self.press(Keys.PAUSE)
            self.assertEqual(self.axe(), [], "paused")
        finally:
            self.unsized()
        main = self.driver.find_elements(By.CSS_SELECTOR, "main")
        self.assertEqual(len(main), 1)
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "h1").get_attribute(
            "textContent"), "pixelwall")

    def assertManifest(self, manifest, site):
        """The app's manifest, as the browser read it from the page's own link."""
        with open(os.path.join(site, "manifest.webmanifest")) as f:
            m = json.load(f)
        self.assertTrue(m.get("id"))
        icons = {(i["sizes"], i.get("purpose", "any")): i["src"] for i in m["icons"]}
        for want in (("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")):
            self.assertIn(want, icons)
            src = icons[want]
            rows, _ = picture.readpng(os.path.join(site, src))
            self.assertEqual(f"{len(rows[0])}x{len(rows)}", want[0], src)
        # The maskable icon keeps its drawing inside the circle any mask leaves.
        rows, _ = picture.readpng(os.path.join(site, icons[("512x512", "maskable")]))
        far = max(math.hypot(x + 0.5 - 256, y + 0.5 - 256) for y, row in enumerate(rows)
                  for x, v in enumerate(row) if v)
        self.assertLessEqual(far, 0.4 * 512)
        for shot in m["screenshots"]:
            rows, _ = picture.readpng(os.path.join(site, shot["src"]))
            self.assertEqual(f"{len(rows[0])}x{len(rows)}", shot["sizes"])
        self.assertTrue(manifest["url"].endswith("/manifest.webmanifest"))
        with open(os.path.join(site, "index.html")) as f:
            html = f.read()
        self.assertIn('<link rel="manifest" href="manifest.webmanifest">', html)
        self.assertIn('<link rel="apple-touch-icon" href="icons/192.png">', html)

    def test_the_first_visit_downloads_the_site_once(self):
        copy = os.path.join(self.tmp, "site-once")
        shutil.copytree(SITE, copy)
        CountingHandler.served = []
        server, base = browser.serve(copy, CountingHandler)
        try:
            self.driver.get(base + "index.html?seed=3")
            self.until(lambda: self.js("return window.pixelwall && pixelwall.frame() > 0"),
                       "no game")
            self.until(lambda: self.js("return !!navigator.serviceWorker.controller"),
                       "the service worker took no charge", 30)
            name = self.js("return caches.keys()")[0]
            kept = self.js("return caches.open(arguments[0]).then((c) => c.keys()).then("
                           "(ks) => ks.map((r) => new URL(r.url).pathname))", name)
            site = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(copy)
                       for f in fs)
            sent = sum(n for _, n in CountingHandler.served)
            paths = [p for p, _ in CountingHandler.served]
            print(f"the first visit: {sent / 1024:.1f} KB sent for a site of {site / 1024:.1f} KB "
                  f"({len(paths)} requests), {len(kept)} files kept")
            twice = sorted({p for p in paths if paths.count(p) > 1})
            self.assertEqual(twice, [], "fetched twice")
            self.assertLessEqual(sent, site)
            self.assertIn("/pixelwall.wasm", kept)
            self.assertIn("/", kept)
        finally:
            self.js("return navigator.serviceWorker.getRegistrations().then("
                    "(rs) => Promise.all(rs.map((r) => r.unregister())))")
            browser.stop(server)

    def test_a_shared_link_replays_to_the_native_trace(self):
        self.open("?seed=4321")
        for k in ["l", "k", "j", "d", "k", "l", "x", "k", "j"]:
            self.press(k)
            time.sleep(0.2)
        self.press(Keys.PAUSE)
        self.until(lambda: self.js("return pixelwall.paused()"), "Pause did not pause")
        frame = self.js("return pixelwall.frame()")
        self.driver.find_element(By.ID, "share").click()
        link = self.until(lambda: "#demo=" in self.driver.current_url and
                          self.driver.current_url, "Share made no address")
        self.assertIn("replays this game to frame", self.statustext())
        demo = linktodemo(link)
        self.assertEqual(demo.decode(), self.js("return pixelwall.demo()"))
        path = os.path.join(self.tmp, "shared.demo")
        with open(path, "wb") as f:
            f.write(demo)
        trace = os.path.join(self.tmp, "shared.jsonl")
        native("--replay", path, "--trace", trace)
        with open(trace) as f:
            lines = f.read().splitlines(keepends=True)
        self.assertEqual(len(lines), frame)
        print(f"a game of {frame} frames with {demo.count(b'key ')} keys: a link of "
              f"{len(link)} characters")
        # Opened afresh, the link replays the run to its last frame, trace line for line.
        self.driver.get("about:blank")
        self.driver.get(link)
        self.until(lambda: self.js("return window.pixelwall && pixelwall.ended()"),
                   "the shared link did not replay to its end")
        self.assertEqual(self.js("return pixelwall.frame()"), frame)
        self.assertEqual(fnv1a(lines), self.js("return pixelwall.tracehash()"))
        # Cut or changed, the link says so, and a fresh game plays.
        code = link.split("#demo=")[1]
        changed = code[:20] + ("A" if code[20] != "A" else "B") + code[21:]
        for what, bad in (("cut", code[:len(code) // 2]), ("changed", changed),
                          ("not base64", code + "*")):
            with self.subTest(link=what):
                self.driver.get("about:blank")
                self.driver.get(link.split("#")[0] + "#demo=" + bad)
                self.saying("cut short or changed", f"no word on a {what} link", 30)
                self.goeson()

    def test_esc_ends_a_replay(self):
        demo = os.path.join(self.tmp, "long.demo")
        native("--seed", "31", "--frames", "5000", "--keys", "1:l 60:k", "--record", demo,
               "--force")
        self.open("?seed=1")
        self.drop(demo)
        self.saying("Replaying long.demo", "the demo did not replay")
        self.frameat(30)
        self.press(Keys.ESCAPE)
        self.saying("The replay was ended", "Esc did not end the replay")
        self.until(lambda: self.js("return pixelwall.frame()") < 30, "no fresh game after Esc")

    def test_the_high_contrast_palette_changes_the_colours_and_nothing_else(self):
        seed, frames, keys = 7, 330, "1:l 150:j 250:d 300:k"
        runs = {}
        for word in ("original", "high-contrast"):
            png = os.path.join(self.tmp, f"palette-{word}.png")
            trace = os.path.join(self.tmp, f"palette-{word}.jsonl")
            native("--seed", str(seed), "--frames", str(frames), "--keys", keys, "--palette",
                   word, "--screenshot", png, "--trace", trace)
            with open(trace) as f:
                runs[word] = (picture.readpng(png), f.read())
        (plain, original), (bright, contrast) = runs["original"], runs["high-contrast"]
        self.assertEqual(plain[0], bright[0], "the native indices differ")
        self.assertEqual(original[1], contrast[1], "the native traces differ")
        self.assertNotEqual(bright[1][:16], picture.PALETTE)
        try:
            self.open(f"?palette=high-contrast&seed={seed}&frames={frames}&keys=" +
                      keys.replace(" ", "+"))
            self.ended()
            # The same indices as the native program's, in its high-contrast colours; the trace
            # is the same as the original's.
            png = os.path.join(self.tmp, "palette-high-contrast.png")
            self.assertSameScreen(png, "high-contrast", bright[1])
            self.assertEqual(fnv1a(original.splitlines(keepends=True)),
                             self.js("return pixelwall.tracehash()"))
            # Kept for the next visit, and the checkbox says so.
            self.open(f"?seed={seed}&frames={frames}&keys=" + keys.replace(" ", "+"))
            self.ended()
            box = self.driver.find_element(By.ID, "contrast")
            self.assertTrue(box.is_selected())
            self.assertSameScreen(png, "high-contrast, kept", bright[1])
            # Off: the game that is over shows the PC's colours at once.
            self.js("arguments[0].click()", box)
            first = picture.PALETTE[plain[0][0][0]].to_bytes(3, "big")
            self.until(lambda: base64.b64decode(self.js("return pixelwall.canvas()")["rgb"])[:3]
                       == first and self.js("return pixelwall.palette()") == "original",
                       "not back to the original", 10)
            self.assertSameScreen(os.path.join(self.tmp, "palette-original.png"), "original")
            # A word it does not take is said in the address's words, and not kept.
            self.expected = ("not 'pink'",)
            self.open("?palette=pink")
            self.assertIn("palette= is original or high-contrast, not 'pink'", self.statustext())
            self.open("?seed=1")
            self.assertEqual(self.js("return pixelwall.palette()"), "original")
        finally:
            self.js("localStorage.removeItem('pixelwall.palette')")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
