#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the page costs, in a real headless Chromium: the sizes a browser loads, the main
thread's time a frame, and the renderer's CPU over 10 s for a page that plays, one paused, one
whose game is over and a static page that only shows a picture. Prints one line per figure,
NAME=VALUE, for scripts/bench.

Usage: pagebench.py SITE_DIR
"""
import gzip
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest import browser  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402

SITE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build-web/site"
ONEFILE = os.path.join(os.path.dirname(SITE), "pixelwall.html")
MEASURE_S = 10
HZ = os.sysconf("SC_CLK_TCK")

STATIC = """<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="c" width="640" height="480"></canvas><script>
const x = document.getElementById('c').getContext('2d');
for (let i = 0; i < 36; i++) { x.fillStyle = 'hsl(' + i * 10 + ',80%,50%)';
  x.fillRect(10 + (i % 6) * 105, 10 + Math.floor(i / 6) * 25, 100, 20); }
</script></body></html>"""


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def children():
    """Every process's parent, and its command line."""
    parent, cmd = {}, {}
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open(f"/proc/{p}/stat") as f:
                stat = f.read()
            with open(f"/proc/{p}/cmdline", "rb") as f:
                cmd[int(p)] = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        parent[int(p)] = int(stat[stat.rindex(")") + 2:].split()[1])
    return parent, cmd


def renderers(root):
    parent, cmd = children()
    found = []
    for p in parent:
        q = p
        while q in parent and q != root and q > 1:
            q = parent[q]
        if q == root and "--type=renderer" in cmd.get(p, ""):
            found.append(p)
    return found


def ticks(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def main():
    tmp = tempfile.mkdtemp(prefix="pixelwall-pagebench-")
    with open(os.path.join(tmp, "static.html"), "w") as f:
        f.write(STATIC)
    servers = [browser.serve(d) for d in (SITE, tmp)]
    site, static = servers[0][1], servers[1][1]
    driver = browser.chromium(os.path.join(tmp, "profile"),
                              "--autoplay-policy=no-user-gesture-required")
    root = driver.service.process.pid
    out = {}
    try:
        size = sum(gz(os.path.join(SITE, n)) for n in os.listdir(SITE)
                   if n.endswith((".js", ".wasm")))
        out["site_kb"] = f"{size / 1024:.1f}"
        out["onefile_kb"] = f"{gz(ONEFILE) / 1024:.1f}" if os.path.exists(ONEFILE) else "-"

        def until(cond):
            end = time.monotonic() + 60
            while time.monotonic() < end:
                if driver.execute_script(cond):
                    return
                time.sleep(0.05)
            raise RuntimeError("never: " + cond)

        def cpu():
            time.sleep(2)  # what loading and starting cost is not counted
            pids = renderers(root)
            t0 = ticks(pids)
            time.sleep(MEASURE_S)
            return f"{100 * (ticks(pids) - t0) / HZ / MEASURE_S:.2f}"

        driver.get(static + "static.html")
        out["static_cpu"] = cpu()

        driver.get(site + "index.html?seed=11&keys=1:l+100:d+150:k+300:j")
        until("return window.pixelwall && pixelwall.frame() > 0")
        ActionChains(driver).send_keys("x").perform()  # the sound on, as a player's key does
        until("return pixelwall.audio() === 'running'")
        until("return pixelwall.frame() > 400")
        costs = sorted(driver.execute_script("return pixelwall.costs()"))
        out["frame_ms"] = f"{costs[len(costs) // 2] / 1000:.3f}"
        out["playing_cpu"] = cpu()
        ActionChains(driver).send_keys(Keys.PAUSE).perform()
        until("return pixelwall.resting()")
        out["paused_cpu"] = cpu()
        ActionChains(driver).send_keys(Keys.PAUSE).perform()
        ActionChains(driver).send_keys("q").perform()
        until("return pixelwall.ended()")
        out["ended_cpu"] = cpu()
    finally:
        driver.quit()
        for s, _ in servers:
            browser.stop(s)
        shutil.rmtree(tmp, ignore_errors=True)
    for k, v in out.items():
        print(f"{k}={v}")


if __name__ == "__main__":
    main()
