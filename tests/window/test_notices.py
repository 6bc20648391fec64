# SPDX-License-Identifier: MIT
"""The window's notices, in full screen where there is no title to read: paused and a picture
saved (with its name) show over the picture in the host's own text, in a box at its place
(centred across the picture, three eighths down, the text at the picture's whole scale); every
pixel outside the box is the game's picture exactly, and the box holds only its two colours;
the saved picture is the game's screen without them. A said notice goes after a few seconds,
the paused one when the game goes on; Caps Lock and a reduced scale are said too; the title
says each as well; --notices off shows none."""
import glob
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.picture import expected, readpng  # noqa: E402
from pixelwalltest.run import check, launch  # noqa: E402


binary = sys.argv[1]
tmp = tempfile.mkdtemp()
FG, BG = 0xFFFF55, 0x0000AA
SCREEN = (1920, 1080)


def layout(lines, placed, w, h):
    """The box the window draws its notices in, as notices.cpp lays it out."""
    ox, oy, pw, ph = placed
    k = max(1, pw // 640)
    bw = (max(len(s) for s in lines) * 8 + 8) * k
    bh = (len(lines) * 11 - 3 + 8) * k
    cx = min(max(ox + pw // 2, 0), w)
    x = min(max(cx - bw // 2, 0), max(0, w - bw))
    y = min(max(oy + ph * 3 // 8, 0), max(0, h - bh))
    return x, y, min(bw, w), min(bh, h), k


def hasbox(image, box):
    """The box's rim is there: its top and bottom rows and its sides all the notices' colour."""
    x, y, w, h, k = box
    rows = [image[y][x:x + w], image[y + h - 1][x:x + w]]
    cols = [[image[yy][x] for yy in range(y, y + h)], [image[yy][x + w - 1] for yy in range(y, y + h)]]
    return all(v == FG for line in rows + cols for v in line)


def start(x, pictures, *args):
    p = launch(binary, "--seed", "5", "--fps", "10", "--mute", "--no-config", *args,
               env=x.env(XDG_PICTURES_DIR=pictures))
    w = x.findwindow()
    time.sleep(0.8)
    return p, w


def end(x, p, w):
    x.closewindow(w)
    check(p.wait(10) == 0, "the run did not end well")


with Xvfb(*SCREEN, wm=True) as x:
    pictures = tempfile.mkdtemp(dir=tmp)
    p, w = start(x, pictures, "--fullscreen")
    x.typekeys(w, "Pause")
    x.waitfortitle(w, "paused")
    x.typekeys(w, "Print")
    title = x.waitfortitle(w, "saved")
    time.sleep(0.3)
    image = x.capture(w)
    shots = glob.glob(os.path.join(pictures, "pixelwall-*.png"))
    check(len(shots) == 1 and title.endswith("saved " + shots[0]),
          f"the title says {title!r} of {shots}")
    rows, palette = readpng(shots[0])
    picture, placed = expected(rows, palette, *SCREEN)
    lines = ["paused: press a key to go on", "saved " + shots[0]]
    box = layout(lines, placed, *SCREEN)
    bx, by, bw, bh, k = box
    inside = lambda xx, y: bx <= xx < bx + bw and by <= y < by + bh
    wrong = [(xx, y) for y, line in picture.items() for xx, v in enumerate(line)
             if not inside(xx, y) and image[y][xx] != v]
    check(not wrong, f"{len(wrong)} pixels outside the notices differ from the picture: "
          f"{wrong[:4]}")
    check(hasbox(image, box), f"no notices' box at {box}")
    colours = {image[y][xx] for y in range(by, by + bh) for xx in range(bx, bx + bw)}
    check(colours == {FG, BG}, f"the box holds {[hex(c) for c in colours]}")
    text = sum(image[y][xx] == FG for y in range(by + 4 * k, by + bh - 4 * k)
               for xx in range(bx + 4 * k, bx + bw - 4 * k))
    check(text > 100 * k * k, f"the box holds almost no text ({text} pixels)")
    print(f"ok: paused and saved shown in full screen in a {bw}x{bh} box at ({bx},{by}), text "
          f"at scale {k}; every other pixel the picture's")

    # Going on takes the paused line away at once, the saved one after a few seconds.
    x.typekeys(w, "space")
    time.sleep(0.5)
    one = layout(lines[1:], placed, *SCREEN)
    check(hasbox(x.capture(w), one), "after the pause, the saved notice is not shown alone")
    time.sleep(4)
    image = x.capture(w)
    check(not hasbox(image, one) and not hasbox(image, box), "the saved notice did not go")
    check("saved" not in x.title(w), f"the title still says {x.title(w)!r}")
    print("ok: the paused notice went with the pause, the saved one 4 s later")

    # Caps Lock on is said, over the picture and in the title.
    x.typekeys(w, "Caps_Lock")
    time.sleep(0.5)
    caps = layout(["Caps Lock is on: the game reads lower-case keys"], placed, *SCREEN)
    check(hasbox(x.capture(w), caps), "Caps Lock on is not shown")
    check("Caps Lock is on" in x.title(w), f"the title says {x.title(w)!r}")
    x.typekeys(w, "Caps_Lock")
    end(x, p, w)
    print("ok: Caps Lock on is shown over the picture and in the title")

    # Notices off: the title alone says it.
    p, w = start(x, pictures, "--fullscreen", "--notices", "off")
    x.typekeys(w, "Pause")
    check("paused" in x.waitfortitle(w, "paused"), "with --notices off the title is not paused")
    time.sleep(0.3)
    check(not hasbox(x.capture(w), layout(lines[:1], placed, *SCREEN)),
          "with --notices off a notice is shown")
    end(x, p, w)
    print("ok: --notices off shows none, the title still says paused")

    # A scale too large for the desktop is cut, and said.
    p, w = start(x, pictures, "--scale", "16")
    t = x.waitfortitle(w, "does not fit")
    check("scale 16 does not fit: using" in t, f"the reduced scale is not said: {t!r}")
    size = x.geometry(w)[2:]
    said = t.split("pixelwall · ", 1)[1]
    check(hasbox(x.capture(w), layout([said], (0, 0, *size), *size)),
          f"the reduced scale is not shown over the picture ({said})")
    end(x, p, w)
    print(f"ok: the reduced scale is said: {said}")
