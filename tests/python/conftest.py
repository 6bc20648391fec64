# SPDX-License-Identifier: MIT
"""What the Python module's tests share: the native program, run headless, and its files."""
import os
import pathlib
import struct
import subprocess
import zlib

import numpy as np
import pytest

BINARY = os.environ.get("PIXELWALL_BINARY", str(pathlib.Path(__file__).parents[2] / "build/pixelwall"))


def read_indexed_png(path):
    """The colour indices of an indexed PNG (as pixelwall writes them), as a (h, w) array."""
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colortype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    assert colortype == 3 and depth in (4, 8)
    stride = (w * depth + 7) // 8
    raw = np.frombuffer(zlib.decompress(idat), np.uint8).reshape(h, stride + 1)
    rows = np.zeros((h, stride), np.int32)
    prev = np.zeros(stride, np.int32)
    for y in range(h):
        kind, line = raw[y, 0], raw[y, 1:].astype(np.int32)
        if kind == 0:
            out = line
        elif kind == 2:
            out = (line + prev) & 255
        else:  # sub, average, Paeth: each byte needs the one before it
            out = line.copy()
            for i in range(stride):
                a = out[i - 1] if i else 0
                b, c = prev[i], prev[i - 1] if i else 0
                if kind == 1:
                    pred = a
                elif kind == 3:
                    pred = (a + b) // 2
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                out[i] = (out[i] + pred) & 255
        rows[y] = prev = out
    if depth == 8:
        return rows.astype(np.uint8)
    pixels = np.empty((h, stride * 2), np.uint8)
    pixels[:, 0::2], pixels[:, 1::2] = rows >> 4, rows & 15
    return pixels[:, :w]


class Native:
    """build/pixelwall --headless, with its trace and screenshot read back."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.runs = 0

    def run(self, *, frames=None, seed=None, keys=None, replay=None):
        self.runs += 1
        trace = self.folder / f"native{self.runs}.trace"
        shot = self.folder / f"native{self.runs}.png"
        command = [BINARY, "--headless", "--no-config", "--trace", str(trace), "--screenshot", str(shot)]
        if frames is not None:
            command += ["--frames", str(frames)]
        if seed is not None:
            command += ["--seed", str(seed)]
        if keys:
            command += ["--keys", keys]
        if replay is not None:
            command += ["--replay", str(replay)]
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, f"{command} ended with {done.returncode}: {done.stderr}"
        return trace.read_bytes(), read_indexed_png(shot)


@pytest.fixture
def native(tmp_path):
    return Native(tmp_path)
