# SPDX-License-Identifier: MIT
"""Bad actions, seeds, shapes and settings raise ValueError, saying what is allowed; files that
cannot be written raise OSError; nothing is wrapped or clipped into range."""
import os

import numpy as np
import pytest

import pixelwall


@pytest.mark.parametrize("action", [-1, 6, 1 << 70, 2.0, "j", None, True, np.float32(1), [1]])
def test_game_refuses_a_bad_action(action):
    g = pixelwall.Game(1)
    with pytest.raises(ValueError, match="action"):
        g.step(action)
    g.step(np.int64(5))  # a NumPy whole number is an action
    g.step(pixelwall.Action.FIRE)


@pytest.mark.parametrize("seed", [-1, -(1 << 80), 1.5, "7", True, np.float64(3)])
def test_a_bad_seed_is_refused_wherever_it_is_given(seed):
    with pytest.raises(ValueError, match="seed"):
        pixelwall.Game(seed)
    with pytest.raises(ValueError, match="seed"):
        pixelwall.Game(1).reset(seed=seed)
    with pytest.raises(ValueError, match="seed"):
        pixelwall.VectorGame(2, seeds=[1, seed])
    v = pixelwall.VectorGame(2, seeds=[1, 2])
    with pytest.raises(ValueError, match="seed"):
        v.reset(seed=[seed, 3])


@pytest.mark.parametrize("seeds", [[1, 2], [1, 2, 3, 4], -1, "123", b"abc", [1, 2, -3]])
def test_vector_game_wants_one_seed_for_each_game(seeds):
    with pytest.raises(ValueError, match="seed"):
        pixelwall.VectorGame(3, seeds=seeds)


@pytest.mark.parametrize("actions", [
    np.zeros(2, np.int64), np.zeros(4, np.int64), np.zeros((3, 1), np.int64), np.zeros(3),
    [0, 1, 6], [0, -1, 0], np.array([0, 1, 2], np.uint8) + 4, "abc", None, [[0, 1, 2]],
])
def test_vector_game_refuses_bad_actions(actions):
    v = pixelwall.VectorGame(3, seeds=0)
    with pytest.raises(ValueError, match="action"):
        v.step(actions)
    v.step(np.array([0, 1, 2], np.int32))  # any whole-number dtype of the right shape


@pytest.mark.parametrize("settings", [
    {"frameskip": 0}, {"frameskip": -4}, {"frameskip": 1.5}, {"max_frames": -1},
    {"max_frames": "10"}, {"max_frames": 1 << 64}, {"obs": "grey"}, {"obs": "RGB"},
    {"repeat_action_probability": -0.1}, {"repeat_action_probability": 1.5},
    {"repeat_action_probability": float("nan")}, {"repeat_action_probability": "0.2"},
    {"repeat_action_probability": True}, {"noop_max": -1}, {"noop_max": 0.5},
    {"max_steps": -1}, {"walls": -2}, {"noop_max": 5, "frameskip": 2, "max_frames": 10},
])
def test_bad_settings_are_refused(settings):
    with pytest.raises(ValueError):
        pixelwall.Game(1, **settings)
    with pytest.raises(ValueError):
        pixelwall.VectorGame(2, seeds=1, **settings)


@pytest.mark.parametrize("n,threads", [(0, None), (-2, None), (2.0, None), (True, None),
                                       (2, 0), (2, -1), (2, 1.5), (2, True)])
def test_bad_counts_are_refused(n, threads):
    with pytest.raises(ValueError):
        pixelwall.VectorGame(n, threads=threads)


@pytest.mark.parametrize("index", [-1, 3, 1.0, "0", None])
def test_vector_game_refuses_a_bad_index(index):
    v = pixelwall.VectorGame(3, seeds=0)
    with pytest.raises(ValueError, match="index"):
        v.state(index)


def test_keys_take_codes_up_to_255():
    g = pixelwall.Game(1)
    with pytest.raises(ValueError, match="0 to 255"):
        g.keys("j\u0100")
    with pytest.raises(ValueError):
        g.keys(106)
    assert g.keys(b"\xff\x00\x4b") == 3
    assert g.keys("l" * 20) == 13  # the 15-key buffer; the cursor key took one place


def test_files_that_cannot_be_written_raise_oserror(tmp_path):
    g = pixelwall.Game(1)
    g.step(1)
    for write in (g.screenshot, g.record, g.trace):
        with pytest.raises(OSError):
            write(str(tmp_path / "no-such-folder" / "file"))
    with pytest.raises(ValueError, match="frame"):
        pixelwall.Game(1).record(str(tmp_path / "empty.demo"))
    assert not os.listdir(tmp_path)


def test_a_bad_demo_is_refused_with_its_line(tmp_path):
    demo = tmp_path / "bad.demo"
    demo.write_text("pixelwall-demo 1\nseed 70000\nend 5\n")
    with pytest.raises(ValueError, match="bad.demo:2"):
        pixelwall.Game.replay(str(demo))
    with pytest.raises(ValueError):
        pixelwall.Game.replay(str(tmp_path / "missing.demo"))


def test_a_closed_game_says_so():
    g = pixelwall.Game(1)
    g.close()
    with pytest.raises(RuntimeError, match="closed"):
        g.step(0)
    v = pixelwall.VectorGame(2, seeds=0)
    v.close()
    with pytest.raises(RuntimeError, match="closed"):
        v.step([0, 0])


def test_whole_numbers_of_numpy_are_taken_and_nothing_is_clipped():
    v = pixelwall.VectorGame(np.int64(2), seeds=np.uint64(7), threads=np.int32(2))
    assert v.num_envs == 2 and v.threads == 2 and v.seeds == [7, 8]
    assert pixelwall.Game(np.uint64(7), frameskip=np.int8(2)).seed == 7
    assert pixelwall.Game(1, max_frames=(1 << 64) - 1).max_frames == (1 << 64) - 1
    with pytest.raises(ValueError, match="2\\*\\*64 - 1, not 18446744073709551616"):
        pixelwall.Game(1, max_frames=1 << 64)


@pytest.mark.parametrize("actions,shown", [
    (np.array([0, (1 << 64) - 1], np.uint64), "18446744073709551615"),
    (np.array([0, 300], np.uint16), "300"), (np.array([-7, 0], np.int8), "-7"),
])
def test_a_bad_action_is_named_as_it_was_given(actions, shown):
    with pytest.raises(ValueError, match=f"game . was given {shown}$"):
        pixelwall.VectorGame(2, seeds=1).step(actions)


def test_a_path_with_a_nul_is_refused_whole(tmp_path):
    g = pixelwall.Game(1)
    g.step(0)
    path = str(tmp_path / "a\0b.png")
    for write in (g.screenshot, g.record, g.trace):
        with pytest.raises(ValueError) as caught:
            write(path)
        assert "b.png" in str(caught.value)  # the message is not cut at the NUL
    g.screenshot(tmp_path / "pathlike.png")  # an os.PathLike is a path
    assert os.listdir(tmp_path) == ["pathlike.png"]
