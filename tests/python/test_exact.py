# SPDX-License-Identifier: MIT
"""Game and VectorGame play the native program's game: its --trace byte for byte, and its
--screenshot at the frame a step ends on, for a table of seeds and key scripts, with one and
four frames a step, and for steps that end on a frame that clears the wall (a frame with no
pause of its own, whose picture is the last pause's)."""
import json

import numpy as np
import pytest

import pixelwall


def random_actions(seed, steps, weights=(0.7, 0.08, 0.08, 0.08, 0.03, 0.03)):
    return np.random.default_rng(seed).choice(6, size=steps, p=weights)


def follow_script(steps):
    """Something like a player: the paddle sent after the ball's side, a shot now and then."""
    acts = np.zeros(steps, np.int64)
    acts[::37] = pixelwall.LEFT
    acts[18::37] = pixelwall.RIGHT
    acts[9::53] = pixelwall.FIRE
    acts[400::900] = pixelwall.BUY_BALL
    acts[700::900] = pixelwall.BALL_OFF
    return acts


def keyscript(actions, frameskip, extra=()):
    """The native --keys script that types what the steps type: each step's key at the start
    of its first frame; extra holds (frame, raw key codes), typed before the step's key."""
    items = [(f, "".join(c if c.isalnum() else f"\\x{ord(c):02x}" for c in codes))
             for f, codes in extra]
    items += [(k * frameskip + 1, pixelwall.KEYS[a]) for k, a in enumerate(actions) if a]
    return " ".join(f"{f}:{k}" for f, k in sorted(items, key=lambda i: i[0]))


# seed, frameskip, actions, keys typed with keys() as (step, codes)
CASES = {
    "noop-fs1": (7, 1, np.zeros(600, np.int64), ()),
    "random-fs1": (4711, 1, random_actions(1, 3000), ()),
    "random-fs4": (4711, 4, random_actions(1, 1500), ()),
    "follow-fs1": (0, 1, follow_script(2500), ()),
    "follow-fs4": (65535, 4, follow_script(900), ()),
    # Raw keys: a cursor key's two codes, capitals (no command), a space, a full buffer.
    "raw-keys-fs1": (123, 1, random_actions(2, 800), ((10, "\x00\x4b"), (50, "JLK "),
                                                     (300, "l" * 20), (500, "\x00\x48d"))),
}


def play_game(seed, frameskip, actions, typed, max_frames=0, trace=None):
    g = pixelwall.Game(seed, frameskip=frameskip, max_frames=max_frames)
    if trace:
        g.trace(str(trace))
    typed = dict(typed)
    obs = g.obs
    for k, a in enumerate(actions):
        if k in typed:
            g.keys(typed[k])
        obs, _, _, truncated, info = g.step(int(a))
        if truncated:
            break
    return g, obs.copy(), info


def typed_frames(typed, frameskip):
    # keys() before step k are waiting at the start of that step's first frame
    return [(k * frameskip + 1, codes) for k, codes in typed]


@pytest.mark.parametrize("case", CASES)
def test_game_gives_the_native_trace_and_screenshot(case, native, tmp_path):
    seed, frameskip, actions, typed = CASES[case]
    g, obs, info = play_game(seed, frameskip, actions, typed, trace=tmp_path / "game.trace")
    frames = len(actions) * frameskip
    assert info["frame"] == frames == g.frame
    g.screenshot(str(tmp_path / "game.png"))
    g.close()
    trace, shot = native.run(seed=seed, frames=frames,
                             keys=keyscript(actions, frameskip, typed_frames(typed, frameskip)))
    assert (tmp_path / "game.trace").read_bytes() == trace
    np.testing.assert_array_equal(obs, shot)
    assert (tmp_path / "game.png").read_bytes() == (native.folder / f"native{native.runs}.png").read_bytes()


def wall_clears(trace):
    return [json.loads(line)["frame"] for line in trace.decode().splitlines()
            if '"outcome":"newwall"' in line]


@pytest.mark.parametrize("frameskip", [1, 4])
def test_a_step_that_ends_on_a_wall_clear_shows_the_last_pause(frameskip, native, tmp_path):
    seed, actions = 4711, random_actions(1, 3000)
    full, _ = native.run(seed=seed, frames=len(actions) * frameskip, keys=keyscript(actions, frameskip))
    clears = wall_clears(full)
    assert len(clears) >= 2, "the script clears too few walls to test this"
    # A clear at a step's end (fs 1, or a frame limit there), and one that the limit makes end a
    # shorter last step.
    for clear in clears[:2]:
        g, obs, info = play_game(seed, frameskip, actions, (), max_frames=clear)
        assert info["frame"] == clear
        assert g.trace_line().startswith(f'{{"frame":{clear},"outcome":"newwall"')
        trace, shot = native.run(seed=seed, frames=clear, keys=keyscript(actions, frameskip))
        np.testing.assert_array_equal(obs, shot)
        g.close()
        # The same in a batch, beside a game that does not clear a wall then.
        v = pixelwall.VectorGame(2, seeds=[seed, 7], frameskip=frameskip, max_frames=clear, threads=2)
        for a in actions:
            batch, _, _, truncated, _ = v.step([a, a])
            if truncated.all():
                break
        np.testing.assert_array_equal(batch[0], shot)
        v.close()


def test_play_goes_on_exactly_after_a_step_that_cleared_the_wall(native, tmp_path):
    seed, actions = 4711, random_actions(1, 3000)
    full, _ = native.run(seed=seed, frames=3000, keys=keyscript(actions, 1))
    clear = wall_clears(full)[0]
    g = pixelwall.Game(seed)
    g.trace(str(tmp_path / "t"))
    for k, a in enumerate(actions[:clear + 50]):
        obs, *_ = g.step(int(a))
    g.close()
    assert (tmp_path / "t").read_bytes() == b"".join(full.splitlines(keepends=True)[:clear + 50])


@pytest.mark.parametrize("frameskip", [1, 4])
def test_vector_game_gives_each_game_its_native_trace(frameskip, native, tmp_path):
    seeds = [4711, 7, 0, 65535, 123]
    scripts = [random_actions(s + 10, 700) for s in seeds]
    v = pixelwall.VectorGame(len(seeds), seeds=seeds, threads=3, frameskip=frameskip)
    for i in range(len(seeds)):
        v.trace(i, str(tmp_path / f"v{i}.trace"))
    for step in range(700):
        obs, *_ = v.step(np.array([s[step] for s in scripts]))
    shots = obs.copy()
    v.close()
    for i, seed in enumerate(seeds):
        trace, shot = native.run(seed=seed, frames=700 * frameskip, keys=keyscript(scripts[i], frameskip))
        assert (tmp_path / f"v{i}.trace").read_bytes() == trace, f"game {i}"
        np.testing.assert_array_equal(shots[i], shot, err_msg=f"game {i}")
