# SPDX-License-Identifier: MIT
"""pixelwall.gym against the real Gymnasium (1.x, from PyPI, in the venv that scripts/pyenv
makes): make and make_vec with every keyword, check_env, the wrappers, and the vector entry
point against SyncVectorEnv and AsyncVectorEnv (fork and spawn) step for step. Without
Gymnasium (Debian's python3 alone) these are skipped, and only the first test runs: nothing is
registered."""
import subprocess
import sys

import numpy as np
import pytest

import pixelwall


def test_without_gymnasium_nothing_is_registered():
    code = ("import sys; sys.modules['gymnasium'] = None\n"
            "import pixelwall.gym as g; assert not g.AVAILABLE and not hasattr(g, 'PixelwallEnv')\n"
            "print(pixelwall.Game(1).step(0)[1])")
    done = subprocess.run([sys.executable, "-c", "import pixelwall\n" + code], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "0.0"


gymnasium = pytest.importorskip("gymnasium")
import pixelwall.gym  # noqa: E402  (registers the env)
from gymnasium.utils.env_checker import check_env  # noqa: E402

ENV = pixelwall.gym.ENV_ID
SINGLE_KEYS = {"frame", "score", "bricks", "second_ball", "laser"}


def entry(n, **kwargs):
    return gymnasium.make_vec(ENV, num_envs=n, vectorization_mode="vector_entry_point", **kwargs)


def rollout(env, actions, seed):
    """What a vector env gives for these actions after reset(seed): every array of every step."""
    obs, info = env.reset(seed=seed)
    out = [(obs.copy(), {k: np.array(v) for k, v in info.items()})]
    for a in actions:
        obs, r, te, tr, info = env.step(a)
        out.append((obs.copy(), r.copy(), te.copy(), tr.copy(), {k: np.array(v) for k, v in info.items()}))
    env.close()
    return out


def assert_same(a, b):
    assert len(a) == len(b)
    for k, (x, y) in enumerate(zip(a, b)):
        *arrays, xi = x
        *brrays, yi = y
        for p, q in zip(arrays, brrays):
            np.testing.assert_array_equal(p, q, err_msg=f"step {k}")
        assert set(xi) == set(yi), f"step {k}"
        for key in xi:
            np.testing.assert_array_equal(xi[key], yi[key], err_msg=f"step {k}: {key}")


@pytest.mark.parametrize("obs", pixelwall.OBSERVATIONS)
def test_check_env_passes_with_copies_kept(obs):
    env = gymnasium.make(ENV, obs=obs, render_mode="rgb_array")
    check_env(env.unwrapped, skip_render_check=False)
    env.close()


@pytest.mark.parametrize("name, frameskip, sticky", [
    ("pixelwall/Pixelwall-v0", 1, 0.0),   # the exact game, as first registered
    ("pixelwall/Pixelwall-v1", 4, 0.25),  # ALE's v5 settings
])
def test_the_registered_envs_and_their_defaults(name, frameskip, sticky):
    registered = gymnasium.registry[name]
    assert registered.kwargs == {"frameskip": frameskip, "repeat_action_probability": sticky,
                                 "max_frames": 108_000, "noop_max": 0, "walls": 0,
                                 "obs": "indices"}
    env = gymnasium.make(name)
    game = env.unwrapped.game
    assert (game.frameskip, game.repeat_action_probability, game.max_frames) == (
        frameskip, sticky, 108_000)
    vec = gymnasium.make_vec(name, num_envs=2, vectorization_mode="vector_entry_point")
    assert (vec.unwrapped.games.frameskip, vec.unwrapped.games.max_frames) == (frameskip, 108_000)
    assert vec.metadata["autoreset_mode"] == gymnasium.vector.AutoresetMode.NEXT_STEP
    env.close()
    vec.close()


def test_an_episode_ends_by_108000_frames_and_the_statistics_say_so():
    env = gymnasium.wrappers.RecordEpisodeStatistics(gymnasium.make(ENV, obs="gray_84"))
    env.reset(seed=3)
    actions = np.random.default_rng(3).integers(0, 6, 27_000).tolist()
    for k, a in enumerate(actions):
        _, _, terminated, truncated, info = env.step(a)
        if terminated or truncated:
            break
    assert truncated and not terminated and k == 26_999 and info["frame"] == 108_000
    assert info["episode"]["l"] == 27_000 and info["episode"]["r"] == info["score"]


@pytest.mark.parametrize("how", ["make", "vector_entry_point", "sync"])
def test_max_episode_steps_truncates_in_every_form(how):
    if how == "make":
        env = gymnasium.make(ENV, max_episode_steps=5)
        env.reset(seed=1)
        flags = [env.step(0)[3] for _ in range(5)]
    else:
        env = gymnasium.make_vec(ENV, num_envs=2, vectorization_mode=how, max_episode_steps=5)
        env.reset(seed=1)
        flags = [bool(env.step(np.zeros(2, np.int64))[3].all()) for _ in range(5)]
    assert flags == [False] * 4 + [True]
    env.close()


@pytest.mark.parametrize("how", ["make", "vector_entry_point"])
@pytest.mark.parametrize("bad", [{"framskip": 4}, {"seeds": 3}, {"obs": "grey"}, {"frameskip": 0},
                                 {"render_mode": "ansi"}, {"repeat_action_probability": 2}])
def test_unknown_or_bad_keywords_are_refused(how, bad):
    with pytest.raises((TypeError, ValueError, gymnasium.error.Error)) as caught:
        if how == "make":
            gymnasium.make(ENV, **bad)
        else:
            entry(2, **bad)
    assert next(iter(bad)) in str(caught.value) or "render" in str(caught.value)


def test_every_keyword_of_make_is_taken_by_make_vec():
    settings = dict(frameskip=2, obs="indices_half", repeat_action_probability=0.5, noop_max=7,
                    walls=3, max_frames=1000, render_mode="rgb_array", max_episode_steps=50,
                    disable_env_checker=True)
    single = gymnasium.make(ENV, **settings)
    vec = entry(3, **settings)
    g, v = single.unwrapped.game, vec.unwrapped.games
    for name in ("frameskip", "obs_type", "repeat_action_probability", "noop_max", "walls",
                 "max_frames"):
        assert getattr(g, name) == getattr(v, name), name
    # make puts the single form in a TimeLimit of those steps; the vector form counts them itself.
    assert v.max_steps == 50 and single.get_wrapper_attr("_max_episode_steps") == 50
    vec.reset(seed=4)
    frames = vec.render()
    assert len(frames) == 3 and all(f.shape == (480, 640, 3) for f in frames)
    single.reset(seed=4)
    np.testing.assert_array_equal(single.render(), frames[0])


def test_a_seed_of_any_size_repeats_its_episode_and_np_random():
    seed = 2**32 + 5
    runs = []
    for _ in range(2):
        env = gymnasium.make(ENV, noop_max=30)
        obs, info = env.reset(seed=seed)
        steps = [env.step(a) for a in [1, 2, 3, 0, 4, 5, 2, 2] * 40]
        runs.append((obs, info, steps, env.unwrapped.np_random.integers(1 << 62)))
    (o1, i1, s1, r1), (o2, i2, s2, r2) = runs
    np.testing.assert_array_equal(o1, o2)
    assert i1 == i2 and r1 == r2
    assert r1 == gymnasium.utils.seeding.np_random(seed)[0].integers(1 << 62)
    for a, b in zip(s1, s2):
        np.testing.assert_array_equal(a[0], b[0])
        assert a[1:] == b[1:]
    # The vector form seeds its np_random too.
    vec = entry(2)
    vec.reset(seed=seed)
    assert vec.np_random.integers(1 << 62) == r1
    # Stable-Baselines3's seeds: a random uint32 for the first game.
    vec.reset(seed=int(np.random.default_rng(0).integers(2**32, dtype=np.uint32)))


MODES = {
    "sync": dict(vectorization_mode="sync"),
    "async-fork": dict(vectorization_mode="async", vector_kwargs={"context": "fork"}),
    "async-spawn": dict(vectorization_mode="async", vector_kwargs={"context": "spawn"}),
}


@pytest.mark.parametrize("mode", MODES)
def test_the_vector_entry_point_is_sync_and_async_step_for_step(mode):
    # Sticky actions, no-op starts and short episodes: the draws and the autoresets must agree.
    settings = dict(obs="indices_half", noop_max=5, max_episode_steps=40)
    actions = np.random.default_rng(8).integers(0, 6, (130, 3))
    expected = rollout(entry(3, **settings), actions, seed=77)
    got = rollout(gymnasium.make_vec(ENV, num_envs=3, **MODES[mode], **settings), actions, seed=77)
    assert_same(expected, got)
    assert any(step[3].any() for step in expected[1:]), "no episode ended"
    assert SINGLE_KEYS <= set(expected[0][-1])


def test_vector_wrappers_over_the_entry_point_are_the_wrapped_single_envs():
    pytest.importorskip("cv2")
    from gymnasium.wrappers import GrayscaleObservation, ResizeObservation, vector
    actions = np.random.default_rng(2).integers(0, 6, (60, 2))
    wrapped = vector.ResizeObservation(vector.GrayscaleObservation(entry(2, obs="rgb")), (84, 84))
    expected = rollout(wrapped, actions, seed=9)
    sync = gymnasium.make_vec(ENV, num_envs=2, vectorization_mode="sync", obs="rgb",
                              wrappers=[GrayscaleObservation, lambda e: ResizeObservation(e, (84, 84))])
    assert_same(expected, rollout(sync, actions, seed=9))
    assert expected[-1][0].shape == (2, 84, 84)
    # Episode statistics too, over short episodes.
    stats = vector.RecordEpisodeStatistics(entry(2, max_episode_steps=10))
    stats.reset(seed=1)
    lengths = []
    for a in actions[:25]:
        *_, info = stats.step(a)
        if "episode" in info:
            lengths += info["episode"]["l"][info["_episode"]].tolist()
    assert lengths == [10, 10, 10, 10]


def test_frame_stack_over_a_moving_paddle_holds_four_different_frames():
    env = gymnasium.wrappers.FrameStackObservation(
        gymnasium.make(ENV, repeat_action_probability=0.0), 4)
    env.reset(seed=5)
    for _ in range(6):
        stack, *_ = env.step(pixelwall.RIGHT)
    assert stack.shape == (4, 480, 640)
    frames = [stack[i].tobytes() for i in range(4)]
    assert len(set(frames)) == 4
    # And TimeLimit over it, as make gives it.
    limited = gymnasium.wrappers.TimeLimit(gymnasium.make(ENV), 3)
    limited.reset(seed=1)
    assert [limited.step(0)[3] for _ in range(3)] == [False, False, True]


def test_a_replay_buffer_keeps_what_it_was_given():
    env = gymnasium.make(ENV, obs="gray_84", repeat_action_probability=0.0)
    obs, _ = env.reset(seed=12)
    buffer = [obs]
    for _ in range(30):
        buffer.append(env.step(pixelwall.LEFT)[0])
    again = gymnasium.make(ENV, obs="gray_84", repeat_action_probability=0.0)
    obs, _ = again.reset(seed=12)
    np.testing.assert_array_equal(buffer[0], obs)
    for kept in buffer[1:]:
        np.testing.assert_array_equal(kept, again.step(pixelwall.LEFT)[0])


def test_the_documented_training_example_learns():
    import pathlib
    import re
    doc = pathlib.Path(__file__).parents[2] / "docs/python.md"
    blocks = re.findall(r"```python\n(.*?)```", doc.read_text(), re.S)
    code = next(b for b in blocks if "gymnasium.make_vec" in b)
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    last = done.stdout.strip().splitlines()[-1]
    words = last.split()
    assert words[0] == "random" and words[2] == "learned", last
    random_score, learned = float(words[1]), float(words[3])
    assert learned > random_score


def test_v0_is_the_exact_game_a_frame_a_step():
    env = gymnasium.make("pixelwall/Pixelwall-v0")
    game = pixelwall.Game(7)
    first, _ = env.reset(seed=7)
    np.testing.assert_array_equal(first, game.reset(seed=7)[0])
    for a in np.random.default_rng(5).integers(0, 6, 600).tolist():
        obs, reward, terminated, truncated, info = env.step(a)
        want = game.step(a)
        np.testing.assert_array_equal(obs, want[0])
        assert (reward, terminated, truncated, info["frame"]) == (want[1], want[2], want[3],
                                                                  want[4]["frame"])
    env.close()
