# SPDX-License-Identifier: MIT
"""A server that takes every connection and never says a word: a sound server or an X display
that hangs, for the tests of what the game does when what it reaches does not answer."""
import os
import socket
import threading


class Silent:
    """A Unix socket at path for the length of a with-block: each connection is taken, held
    open and never answered (`taken` holds them). Binding may raise PermissionError."""

    def __init__(self, path):
        self.path = path
        self.taken = []
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.bind(path)

    def __enter__(self):
        self.sock.listen(64)
        threading.Thread(target=self._take, daemon=True).start()
        return self

    def _take(self):
        try:
            while True:
                self.taken.append(self.sock.accept()[0])
        except OSError:
            pass

    def __exit__(self, *exc):
        self.sock.close()
        for c in self.taken:
            c.close()
        if os.path.exists(self.path):
            os.remove(self.path)
