# SPDX-License-Identifier: MIT
"""Boots the console root that scripts/check-console made (FOLDER/vmlinuz, FOLDER/root.cpio)
in qemu-system-x86_64 and plays as a player at the console would: waits for the game's
picture, pauses, saves a picture with PrintScreen (which the console's keyboard driver names
SysRq) and with F12, and quits with q. Checks that the screen stayed at the console's own
mode (1280 x 720: a mode of the game's 640 x 480 would show as such in the screendump), that
the game's screen is shown sharp at the largest 4:3 size inside it, that both keys saved the
paused screen, and that the game ended with status 0. The screendumps are kept as PNGs in
FOLDER for a look."""
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib
import base64

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.picture import PALETTE, expected, readpng  # noqa: E402

folder = sys.argv[1]
WIDTH, HEIGHT = 1280, 720


def fail(message):
    print(f"check-console: {message}", file=sys.stderr)
    sys.exit(1)


class Monitor:
    """QEMU's human monitor on a Unix socket: one command at a time, each waited for."""

    def __init__(self, path, deadline):
        while True:
            try:
                self.s = socket.socket(socket.AF_UNIX)
                self.s.connect(path)
                break
            except OSError:
                self.s.close()
                if time.monotonic() > deadline:
                    fail("QEMU's monitor did not open")
                time.sleep(0.1)
        self.s.settimeout(60)
        self.read()

    def read(self):
        out = b""
        while not out.endswith(b"(qemu) "):
            got = self.s.recv(4096)
            if not got:
                fail("QEMU's monitor closed")
            out += got
        return out.decode(errors="replace")

    def __call__(self, command):
        try:
            self.s.sendall(command.encode() + b"\n")
            return self.read()
        except OSError as e:
            fail(f"QEMU's monitor closed at '{command}' ({e}): the machine went off early")


def readppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        fail(f"{path} is not a P6 picture")
    w, h = int(fields[1]), int(fields[2])
    px = data[pos:pos + w * h * 3]
    rows = [[(px[i] << 16) | (px[i + 1] << 8) | px[i + 2] for i in range(y * w * 3, (y + 1) * w * 3, 3)]
            for y in range(h)]
    return rows


def writepng(rows, path):
    """An RGB PNG of the rows, for the file viewer."""
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(struct.pack(">I", c)[1:] for c in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def coloured(rows):
    """The share of the pixels in the game's bright colours: the fbcon's text is grey on black."""
    bright = set(PALETTE) - {0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF}
    n = sum(1 for row in rows[::8] for c in row[::8] if c in bright)
    return n / (len(rows[::8]) * len(rows[0][::8]))


log = open(os.path.join(folder, "serial.log"), "w")
lines = []
said = threading.Condition()
monitorpath = os.path.join(folder, "monitor.sock")
qemu = subprocess.Popen(
    ["qemu-system-x86_64", "-accel", "tcg", "-cpu", "max,-avx2,-avx512f", "-smp", "2",
     "-m", "3072", "-kernel", os.path.join(folder, "vmlinuz"),
     "-initrd", os.path.join(folder, "root.cpio"),
     "-append", "console=ttyS0 rdinit=/init quiet panic=-1",
     "-vga", "none", "-device", f"virtio-gpu-pci,xres={WIDTH},yres={HEIGHT}",
     "-display", "none", "-serial", "stdio", "-no-reboot",
     "-monitor", f"unix:{monitorpath},server=on,wait=off"],
    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def reader():
    for raw in qemu.stdout:
        line = raw.decode(errors="replace").rstrip("\r\n")
        log.write((line[:200] + " ..." if len(line) > 200 else line) + "\n")
        log.flush()
        with said:
            lines.append(line)
            said.notify_all()


threading.Thread(target=reader, daemon=True).start()


def waitfor(prefix, seconds):
    deadline = time.monotonic() + seconds
    with said:
        while True:
            found = [l for l in lines if l.startswith(prefix)]
            if found:
                return found[0]
            left = deadline - time.monotonic()
            if left <= 0 or qemu.poll() is not None:
                fail(f"no '{prefix}' in {seconds} s; the serial line: "
                     + " / ".join(l[:120] for l in lines[-15:]))
            said.wait(min(left, 1))


try:
    start = time.monotonic()
    monitor = Monitor(monitorpath, start + 30)
    waitfor("console: the game starts", 300)
    booted = time.monotonic() - start

    def dump(name):
        path = os.path.join(folder, name + ".ppm")
        monitor(f"screendump {path}")
        rows = readppm(path)
        writepng(rows, os.path.join(folder, name + ".png"))
        os.unlink(path)
        return rows

    # The game's picture, once its wall is drawn (software GL under emulation takes a while).
    deadline = time.monotonic() + 120
    while True:
        playing = dump("playing")
        if coloured(playing) > 0.05:
            break
        if time.monotonic() > deadline or qemu.poll() is not None:
            fail("the game's picture never showed (playing.png is the last screendump)")
        time.sleep(1)
    shown = time.monotonic() - start
    # The console's mode, not the game's: a mode change shows as a 640 x 480 screendump.
    if (len(playing[0]), len(playing)) != (WIDTH, HEIGHT):
        fail(f"the game set the console to {len(playing[0])} x {len(playing)}, not its own "
             f"{WIDTH} x {HEIGHT} (playing.png)")
    time.sleep(2)

    def key(name, wait=1.5):
        monitor(f"sendkey {name}")
        time.sleep(wait)

    key("pause")
    key("print", 2.5)
    key("f12", 2.5)
    paused = dump("paused")
    key("q", 1)  # ends the pause, and only that
    key("q", 0)
    waitfor("console: end", 120)
    qemu.wait(60)
finally:
    if qemu.poll() is None:
        qemu.kill()
        qemu.wait()

status = waitfor("console: status ", 0).split()[-1]
pictures = {}
for l in lines:
    if l.startswith("console: picture "):
        _, _, name, data = l.split(" ", 3)
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        pictures[name] = readpng(path)
messages = [l for l in lines if l.startswith("pixelwall:")]

# The playing screen's size was held to the console's as soon as it showed.
if (len(paused[0]), len(paused)) != (WIDTH, HEIGHT):
    fail(f"the paused screen is {len(paused[0])} x {len(paused)}, not the console's "
         f"{WIDTH} x {HEIGHT}")
if status != "0":
    fail(f"the game ended with status {status}: {messages}")
if len(pictures) != 2:
    fail(f"{len(pictures)} pictures saved, not 2 (PrintScreen's and F12's): {sorted(pictures)}")
(first, palette), (second, _) = pictures.values()
if first != second:
    fail("PrintScreen's and F12's pictures of the paused game differ")

# The paused game's screen, sharp at the largest 4:3 size, black beside it; the notices
# (paused, saved) lie over it in one box, which is all that may differ.
picture, placed = expected(first, palette, WIDTH, HEIGHT)
if placed != (160, 0, 960, 720):
    fail(f"the picture would be at {placed}")
wrong = [(x, y) for y, line in picture.items() for x in range(WIDTH) if paused[y][x] != line[x]]
sampled = len(picture) * WIDTH
if wrong:
    xs, ys = [x for x, _ in wrong], [y for _, y in wrong]
    box = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    if box[2] * box[3] > 0.15 * 960 * 720 or box[0] < 160 or box[0] + box[2] > 1120:
        fail(f"{len(wrong)} of {sampled} sampled pixels are not the game's screen, across {box} "
             f"(paused.png)")
else:
    box = None
print(f"check-console: booted in {booted:.0f} s, the picture at {shown:.0f} s; the console's "
      f"{WIDTH} x {HEIGHT} kept, the game's screen sharp at {placed}, "
      f"{sampled - len(wrong)} of {sampled} sampled pixels the game's (the notices' box: "
      f"{box}); saved {sorted(pictures)}; status {status}; it said {messages}")
