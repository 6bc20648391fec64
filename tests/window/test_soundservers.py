# SPDX-License-Identifier: MIT
"""The window's sound when the sound server is not there, does not answer, or goes away in the
middle of a game (and comes back through one that hangs): the game plays on, silent, says so in
one line, and ends as it should."""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.display import Xvfb  # noqa: E402
from pixelwalltest.pulse import PulseAudio  # noqa: E402
from pixelwalltest.run import check, play, tempfolder  # noqa: E402
from pixelwalltest.silent import Silent  # noqa: E402

binary = sys.argv[1]
tmp = tempfolder()


def playfor(x, env, seconds, during=None):
    """Plays `seconds` of a game in a window; returns the status, standard error's lines and
    the seconds the run took. `during` runs a second into the play."""
    e = x.env(**env)
    if "SDL_AUDIODRIVER" not in env:
        del e["SDL_AUDIODRIVER"]
    start = time.monotonic()
    with play(x, binary, "--seed", "3", "--frames", str(60 * seconds), "--keys", "1:l 30:k 90:j",
              env=e, window=False, stderr=True) as game:
        if during:
            time.sleep(1)
            during()
        _, err = game.proc.communicate(timeout=30)
    return game.proc.returncode, err.splitlines(), time.monotonic() - start


with Xvfb() as x:
    nowhere = f"unix:{os.path.join(tmp, 'nothing-here')}"
    # Nothing at the server's address: SDL's drivers are asked next, and on a machine with
    # no other device the game says so once.
    status, lines, took = playfor(x, dict(PULSE_SERVER=nowhere), 2)
    check(status == 0, f"with no server: status {status}, {lines}")
    check(len(lines) <= 1 and all(l.startswith("pixelwall: no sound: ") for l in lines),
          f"with no server: {lines}")
    # Asked for by name, PulseAudio alone is tried.
    status, lines, took = playfor(x, dict(PULSE_SERVER=nowhere, SDL_AUDIODRIVER="pulseaudio"), 2)
    check(status == 0 and len(lines) == 1 and
          lines[0].startswith("pixelwall: no sound: PulseAudio: "),
          f"with no server, PulseAudio by name: status {status}, {lines}")
    print(f"ok: with no server the game plays silently and says: {lines[0]}")

    # A server that never answers holds the game up for two seconds, not for ever: nothing
    # else is sent to wait on it.
    with Silent(os.path.join(tmp, "mute.sock")) as mute:
        status, lines, took = playfor(x, dict(PULSE_SERVER=f"unix:{mute.path}"), 2)
    check(status == 0, f"with a server that does not answer: status {status}, {lines}")
    check(lines == ["pixelwall: no sound: PulseAudio: the sound server did not answer"],
          f"with a server that does not answer: {lines}")
    check(took < 2 + 2 + 3, f"with a server that does not answer the run took {took:.1f} s")
    print(f"ok: a server that does not answer costs {took - 2:.1f} s of waiting, once")

    # The server goes away a second into a game of four: the game plays to its end.
    if not shutil.which("pulseaudio"):
        check(False, "pulseaudio is not installed (scripts/setup test installs it)")
    with PulseAudio(os.path.join(tmp, "server")) as server:
        status, lines, took = playfor(x, server.env, 4, during=server.stop)
    check(status == 0, f"with the server gone: status {status}, {lines}")
    check(len(lines) == 1 and lines[0].startswith("pixelwall: sound stopped: PulseAudio: "),
          f"with the server gone: {lines}")
    check(3.5 < took < 9, f"with the server gone, four seconds of play took {took:.1f} s")
    print(f"ok: the server gone, the game played on for {took:.1f} s and said: {lines[0]}")

    # The server goes away a second in, and for two seconds what answers at its address takes
    # the connection and never says a word, as a server that hangs while it starts again; then
    # the real one is back. The try that met the silent one is given up at the next, the game
    # never waits on either, and the sound comes back.
    met = []  # the connections the silent one took
    with PulseAudio(os.path.join(tmp, "hanging")) as server:
        def hangthenreturn():
            server.stop()
            if os.path.exists(server.socket):
                os.unlink(server.socket)
            with Silent(server.socket) as hung:
                time.sleep(2)
                met.append(len(hung.taken))
            server.__enter__()

        status, lines, took = playfor(x, dict(SDL_AUDIODRIVER="pulseaudio", **server.env), 9,
                                      during=hangthenreturn)
    check(met and met[0] > 0, "the game did not try the server while it hung")
    check(status == 0, f"with a server that hung on its return: status {status}, {lines}")
    check(len(lines) == 2 and lines[0].startswith("pixelwall: sound stopped: PulseAudio: ") and
          lines[1] == "pixelwall: sound is back: PulseAudio",
          f"with a server that hung on its return: {lines}")
    check(took < 9 + 4, f"with a server that hung on its return, nine seconds of play took "
          f"{took:.1f} s")
    print(f"ok: a server that hung on its return held nothing up ({took:.1f} s for 9 s of play), "
          f"and the sound came back: {lines[1]}")
