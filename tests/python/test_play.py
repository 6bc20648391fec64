# SPDX-License-Identifier: MIT
"""What a learner relies on besides exactness: resets, rewards, the frame limit, quitting,
the observation view, the pictures made in C++, and demos that the native program replays."""
import subprocess
import sys

import numpy as np
import pytest

import pixelwall
from test_exact import keyscript, random_actions


def trajectory(g, actions):
    out = []
    for a in actions:
        obs, reward, terminated, truncated, info = g.step(int(a))
        out.append((obs.tobytes(), reward, terminated, truncated, info, g.trace_line()))
    return out


def test_reset_mid_game_gives_the_same_trajectory_again():
    actions = random_actions(5, 1200)
    g = pixelwall.Game(321, frameskip=2)
    first = trajectory(g, actions)
    # In the middle of a game: paddle moving, keys waiting in the buffer, a tone sounding or not.
    g.reset(seed=999)
    g.keys("llllkkkk")
    trajectory(g, actions[:333])
    obs, info = g.reset(seed=321)
    assert info["frame"] == 0 and info["score"] == 0
    assert trajectory(g, actions) == first
    # And a game made afresh plays the same.
    assert trajectory(pixelwall.Game(321, frameskip=2), actions) == first


def test_reset_without_a_seed_follows_the_seed_given_last():
    a, b = pixelwall.Game(11), pixelwall.Game(11)
    seeds_a = [a.reset()[1] and a.seed for _ in range(4)]
    seeds_b = [b.reset()[1] and b.seed for _ in range(4)]
    assert seeds_a == seeds_b and len(set(seeds_a)) > 1
    a.reset(seed=11)
    assert [a.reset() and a.seed for _ in range(4)] == seeds_a


def test_a_vector_game_takes_its_seeds_as_a_numpy_array_as_from_a_list():
    # A NumPy array has __index__ as a whole number has: it is still one seed a game.
    for seeds in ([3, 9], np.array([3, 9]), np.array([3, 9], np.uint16)):
        assert pixelwall.VectorGame(2, seeds=seeds).seeds == [3, 9]
        v = pixelwall.VectorGame(2, seeds=1)
        v.reset(seed=seeds)
        assert v.seeds == [3, 9]
    assert pixelwall.VectorGame(2, seeds=np.int64(3)).seeds == [3, 4]


def test_reward_is_the_change_of_the_score():
    g = pixelwall.Game(4711)
    score = 0
    total = 0.0
    for a in random_actions(3, 4000):
        _, reward, *_, info = g.step(int(a))
        assert reward == info["score"] - score
        score = info["score"]
        total += reward
    assert total == g.score > 0
    # The second ball costs a point a frame: negative rewards happen.
    g = pixelwall.Game(4711)
    rewards = [g.step(pixelwall.RIGHT if k < 300 else pixelwall.BUY_BALL if k == 300 else 0)[1]
               for k in range(600)]
    assert min(rewards) < 0


@pytest.mark.parametrize("frameskip,limit,steps", [(1, 10, 10), (4, 10, 3), (3, 9, 3), (7, 1, 1)])
def test_max_frames_truncates_at_that_frame(frameskip, limit, steps):
    g = pixelwall.Game(5, frameskip=frameskip, max_frames=limit)
    for k in range(steps):
        _, _, terminated, truncated, info = g.step(0)
        assert not terminated
        assert truncated == (k == steps - 1)
    assert info["frame"] == limit
    with pytest.raises(RuntimeError):
        g.step(0)
    g.reset()
    assert not g.step(0)[3] or limit == 1


def test_a_q_typed_ends_the_game_at_the_end_of_its_frame(native, tmp_path):
    g = pixelwall.Game(9, frameskip=4)
    g.trace(str(tmp_path / "t"))
    for _ in range(10):
        g.step(pixelwall.LEFT)
    g.keys("kq")  # read in the step's first two frames: it stops in the second
    _, _, terminated, truncated, info = g.step(0)
    assert terminated and not truncated and info["frame"] == 42
    with pytest.raises(RuntimeError):
        g.step(0)
    g.close()
    trace, _ = native.run(seed=9, keys=keyscript([1] * 10, 4, [(41, "kq")]), frames=1000)
    assert (tmp_path / "t").read_bytes() == trace
    assert trace.splitlines()[-1].startswith(b'{"frame":42,"outcome":"quit"')


def test_step_and_reset_hand_out_fresh_arrays_and_the_view_is_there_on_request():
    g = pixelwall.Game(3)
    obs, _ = g.reset(seed=3)
    assert obs.shape == (480, 640) and obs.dtype == np.uint8 and obs.flags.writeable
    kept = [obs] + [g.step(pixelwall.RIGHT)[0] for _ in range(20)]
    # A paddle that moves: every observation kept is its own step's, different from the last.
    assert all(not np.array_equal(a, b) for a, b in zip(kept, kept[1:]))
    assert not any(np.shares_memory(a, b) for a, b in zip(kept, kept[1:]))
    np.testing.assert_array_equal(kept[-1], g.obs)
    # The view: read-only, the game's own screen, valid until the next step.
    view = g.obs
    assert not view.flags.writeable and not view.flags.owndata
    with pytest.raises(ValueError):
        view[0, 0] = 1
    with pytest.raises(ValueError):
        view.flags.writeable = True
    before = view.copy()
    g.step(pixelwall.LEFT)
    assert not np.array_equal(before, view), "the view shows the new step"
    # copy=False hands out that view from step() and reset().
    z = pixelwall.Game(3, copy=False)
    assert np.shares_memory(z.reset(seed=3)[0], z.obs) and np.shares_memory(z.step(0)[0], z.obs)
    # The view keeps the game's memory alive after the game is gone.
    del g
    assert view.sum() > 0
    assert pixelwall.PALETTE.shape == (16, 3) and pixelwall.PALETTE[15].tolist() == [255, 255, 255]
    with pytest.raises(ValueError):
        pixelwall.PALETTE.flags.writeable = True


def test_the_vector_form_hands_out_one_fresh_batch_a_step():
    for kind in pixelwall.OBSERVATIONS:
        v = pixelwall.VectorGame(2, seeds=3, obs=kind, threads=2)
        kept = [v.reset(seed=3)[0]] + [v.step([2, 1])[0] for _ in range(12)]
        assert all(b.flags.writeable and b.flags.c_contiguous for b in kept)
        assert all(not np.array_equal(a, b) for a, b in zip(kept, kept[1:])), kind
        np.testing.assert_array_equal(kept[-1], v.obs)
        z = pixelwall.VectorGame(2, seeds=3, obs=kind, threads=2, copy=False)
        assert np.shares_memory(z.step([2, 1])[0], z.obs)
        np.testing.assert_array_equal(z.obs, kept[1])


def gray84(screen):
    """The 84 x 84 grey picture in NumPy: each colour's luma, averaged over the area that each
    pixel covers, in whole numbers."""
    rgb = pixelwall.PALETTE.astype(np.int64)
    luma = (299 * rgb[:, 0] + 587 * rgb[:, 1] + 114 * rgb[:, 2] + 500) // 1000

    def weights(n):  # overlap of source pixel x with output pixel j, in 1/84 of a pixel
        x = np.arange(n)[None, :] * 84
        j = np.arange(84)[:, None] * n
        return np.clip(np.minimum(x + 84, j + n) - np.maximum(x, j), 0, None)

    total = weights(480) @ luma[screen] @ weights(640).T
    return ((total + 640 * 480 // 2) // (640 * 480)).astype(np.uint8)


def test_every_kind_of_picture_is_there_from_the_start():
    first = pixelwall.Game(12).obs
    for kind in pixelwall.OBSERVATIONS:
        rgb = pixelwall.PALETTE[first]
        shown = {"indices": first, "rgb": rgb, "indices_half": first[::2, ::2],
                 "rgb_half": rgb[::2, ::2], "gray_84": gray84(first)}[kind]
        # Before a frame the screen is the panel and the wall: blocks of one colour but for the
        # panel's text, so the halved pictures are compared where the wall is.
        rows = slice(None) if kind in ("indices", "rgb", "gray_84") else slice(0, 72)
        for obs in (pixelwall.Game(12, obs=kind).obs, pixelwall.Game(5, obs=kind).reset(seed=12)[0],
                    pixelwall.VectorGame(2, seeds=[12, 12], obs=kind).obs[1]):
            np.testing.assert_array_equal(obs[rows], shown[rows], err_msg=kind)


def test_a_trace_is_put_in_place_when_its_game_is_gone(native, tmp_path):
    g = pixelwall.Game(8)
    g.trace(str(tmp_path / "t"))
    for _ in range(50):
        g.step(pixelwall.RIGHT)
    del g
    trace, _ = native.run(seed=8, frames=50, keys=keyscript([2] * 50, 1))
    assert (tmp_path / "t").read_bytes() == trace


def test_pictures_of_other_kinds_are_made_from_the_screen():
    actions = random_actions(4, 500)
    games = {kind: pixelwall.Game(77, obs=kind) for kind in pixelwall.OBSERVATIONS}
    for a in actions:
        pics = {kind: g.step(int(a))[0] for kind, g in games.items()}
    screen = pics["indices"]
    rgb = pixelwall.PALETTE[screen]
    np.testing.assert_array_equal(pics["rgb"], rgb)
    blocks = screen.reshape(240, 2, 320, 2).transpose(0, 2, 1, 3).reshape(240, 320, 4)
    first = np.where(blocks[..., 0] > 0, blocks[..., 0], np.where(blocks[..., 1] > 0, blocks[..., 1],
                     np.where(blocks[..., 2] > 0, blocks[..., 2], blocks[..., 3])))
    np.testing.assert_array_equal(pics["indices_half"], first)
    mean = (rgb.reshape(240, 2, 320, 2, 3).astype(int).sum(axis=(1, 3)) + 2) // 4
    np.testing.assert_array_equal(pics["rgb_half"], mean)
    assert pics["rgb_half"].shape == (240, 320, 3)
    np.testing.assert_array_equal(pics["gray_84"], gray84(screen))
    assert len(np.unique(pics["gray_84"])) > 10
    # The ball's one-pixel outline survives the halving.
    assert (pics["indices_half"] == 5).any()


def test_the_grey_picture_is_exact_on_varied_screens():
    """Several games looked at along their play, at every frameskip's own pace: each grey picture
    equals the reference made from the same screen, byte for byte."""
    seen = set()
    for seed, frameskip in ((1, 1), (29, 3), (4711, 4)):
        grey = pixelwall.Game(seed, frameskip=frameskip, obs="gray_84")
        indices = pixelwall.Game(seed, frameskip=frameskip, obs="indices")
        for i, a in enumerate(random_actions(seed, 600)):
            picture, *_ = grey.step(int(a))
            screen, _, terminated, truncated, _ = indices.step(int(a))
            if i % 37 == 0 or terminated or truncated:
                np.testing.assert_array_equal(picture, gray84(screen))
                seen.add(picture.tobytes())
            if terminated or truncated:
                grey.reset()
                indices.reset()
    assert len(seen) > 30


def test_a_recorded_bot_game_replays_natively_to_the_same_trace(native, tmp_path):
    g = pixelwall.Game(2024, frameskip=3)
    g.trace(str(tmp_path / "bot.trace"))
    obs = g.obs
    for k in range(1500):
        # Follow the ball: left of the paddle's middle goes left, right goes right.
        ball = np.nonzero(obs[150:345] == 5)
        paddle = np.nonzero(obs[350] == 15)[0]
        a = pixelwall.NOOP
        if len(ball[1]) and len(paddle):
            a = pixelwall.LEFT if ball[1].mean() < paddle.mean() else pixelwall.RIGHT
        if k % 50 == 25:
            a = pixelwall.FIRE
        obs, *_ = g.step(a)
    g.keys("\x00\x4d ")
    shown = g.step(0)[0].copy()  # close() plays the frame on: the view is valid until then
    g.record(str(tmp_path / "bot.demo"))
    g.close()
    assert g.score > 0
    trace, shot = native.run(replay=tmp_path / "bot.demo")
    assert (tmp_path / "bot.trace").read_bytes() == trace
    np.testing.assert_array_equal(shown, shot)
    # And Game.replay plays it the same.
    r = pixelwall.Game.replay(str(tmp_path / "bot.demo"), frameskip=3)
    r.trace(str(tmp_path / "replay.trace"))
    steps = 0
    while True:
        obs2, _, _, truncated, _ = r.step(pixelwall.LEFT)  # a replay's actions are not used
        steps += 1
        if truncated:
            break
    obs2 = obs2.copy()
    r.close()
    assert steps == 1501
    assert (tmp_path / "replay.trace").read_bytes() == trace
    np.testing.assert_array_equal(obs2, shot)
    with pytest.raises(RuntimeError):
        r.keys("j")


def test_vector_game_resets_a_game_at_the_step_after_its_end():
    v = pixelwall.VectorGame(3, seeds=[1, 2, 3], max_frames=5, threads=2)
    obs, info = v.reset(seed=[1, 2, 3])
    assert obs.shape == (3, 480, 640)
    assert info["frame"].tolist() == [0, 0, 0] and info["_frame"].all()
    with pytest.raises(ValueError):
        info["_frame"].flags.writeable = True
    for k in range(5):
        obs, rewards, terminated, truncated, info = v.step(np.array([2, 1, 0]))
    assert truncated.all() and not terminated.any() and info["frame"].tolist() == [5, 5, 5]
    seeds = v.seeds
    obs, rewards, terminated, truncated, info = v.step([0, 0, 0])
    assert not truncated.any() and rewards.tolist() == [0, 0, 0]
    assert info["frame"].tolist() == [0, 0, 0]
    assert v.seeds != seeds
    # What a new game shows first: the same as a Game reset with that seed.
    for i, seed in enumerate(v.seeds):
        first, _ = pixelwall.Game(seed).reset(seed=seed)
        np.testing.assert_array_equal(obs[i], first)


def test_vector_pictures_are_the_games_pictures():
    for kind in pixelwall.OBSERVATIONS:
        v = pixelwall.VectorGame(4, seeds=40, obs=kind, threads=2)
        games = [pixelwall.Game(40 + i, obs=kind) for i in range(4)]
        for a in random_actions(9, 300):
            batch, *_ = v.step(np.full(4, a))
            singles = [g.step(int(a))[0] for g in games]
        for i in range(4):
            np.testing.assert_array_equal(batch[i], singles[i], err_msg=kind)


def test_a_vector_game_closed_or_dropped_at_once_ends_at_once():
    # A worker that first ran after the pool's stop slept through it and was joined for ever.
    # Run apart, with a deadline, so that a hang fails here instead of stopping the suite.
    code = (
        "import pixelwall\n"
        "for i in range(300):\n"
        "    pixelwall.VectorGame(4, threads=2).close()\n"
        "    pixelwall.VectorGame(3, threads=3)\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr


def test_sticky_actions_and_no_op_starts_repeat_by_seed_and_replay_natively(native, tmp_path):
    actions = random_actions(6, 400)

    def episode(seed, **randomness):
        # Made with its seed: the no-op start is played by then, and the trace begins with its
        # last frame, which ends at the first step.
        g = pixelwall.Game(seed, frameskip=4, **randomness)
        g.trace(str(tmp_path / "t"))
        obs = [g.step(int(a))[0] for a in actions]
        g.record(str(tmp_path / "d"))
        g.close()
        return g, obs, (tmp_path / "t").read_bytes()

    g, first, trace = episode(2**40 + 3, repeat_action_probability=0.4, noop_max=20)
    noops = g.frame - 400 * 4
    assert g.seed == 3 and 0 < noops <= 20 * 4 and trace.startswith(b'{"frame":%d,' % noops)
    _, again, trace2 = episode(2**40 + 3, repeat_action_probability=0.4, noop_max=20)
    assert trace2 == trace and all(np.array_equal(a, b) for a, b in zip(first, again))
    # The demo holds the keys typed: the native replay plays the same game.
    native_trace, shot = native.run(replay=tmp_path / "d")
    assert native_trace.splitlines(keepends=True)[noops - 1:] == trace.splitlines(keepends=True)
    # Another 64-bit seed of the same game draws otherwise; the exact game is different again.
    assert episode(2**41 + 3, repeat_action_probability=0.4, noop_max=20)[2] != trace
    exact = episode(3)[2]
    assert exact != trace and exact == native.run(seed=3, frames=1600, keys=keyscript(actions, 4))[0]
    # Every step sticky: the first step's NOOP is repeated for ever, as if no key were typed.
    assert episode(3, repeat_action_probability=1.0)[2] == native.run(seed=3, frames=1600)[0]


@pytest.mark.parametrize("frameskip", [1, 4])
def test_walls_end_the_episode_at_the_frame_that_clears_them(frameskip, native):
    from test_exact import wall_clears
    actions = random_actions(1, 3000)
    full, _ = native.run(seed=4711, frames=len(actions) * frameskip, keys=keyscript(actions, frameskip))
    clears = wall_clears(full)
    v = pixelwall.VectorGame(2, seeds=[4711, 4711], frameskip=frameskip, walls=2, threads=2)
    g = pixelwall.Game(4711, frameskip=frameskip, walls=2)
    for a in actions:
        obs, _, terminated, truncated, info = g.step(int(a))
        batch, _, vterm, _, vinfo = v.step([a, a])
        assert vterm.tolist() == [terminated] * 2
        if terminated:
            break
    assert terminated and not truncated and info["frame"] == clears[1]
    _, shot = native.run(seed=4711, frames=clears[1], keys=keyscript(actions, frameskip))
    np.testing.assert_array_equal(obs, shot)
    np.testing.assert_array_equal(batch[0], shot)
    with pytest.raises(RuntimeError):
        g.step(0)
