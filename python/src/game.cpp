// SPDX-License-Identifier: MIT
// pixelwall.Game: one game with Gymnasium's reset and step.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "app/demo.h"
#include "arguments.h"
#include "classes.h"
#include "session.h"
#include "shared.h"

namespace pw::py {

namespace {

// What the Python object holds, shared with the views it hands out: a view keeps the game's
// memory alive even after the game object is gone.
struct gamecore {
    // made gets its full size here and is never resized, so the address that makeview() takes from
    // it stays good for the life of the core.
    gamecore(const settings& how, picture kind, bool copy)
        : play(how), kind(kind), copy(copy), made(picturebytes(kind)) {}
    session play;
    picture kind;
    bool copy;                 // step() and reset() hand out a fresh array, not the view
    std::vector<uint8_t> made; // the picture of another kind than the screen's own indices
    // It stays false for the indices kind, whose view reads the screen itself. For the other kinds
    // start() and step() set it, and observation() clears it once it has converted the screen.
    bool stale = false;        // made is not yet this step's
    // Where restart() draws a game's seed from when the caller gives none; a given seed restarts
    // the sequence from its key.
    seedsequence seeds;
    bool closed = false;
};

// The dict keys, made once.
struct infokeys {
    pyb::str frame{"frame"}, score{"score"}, bricks{"bricks"}, secondball{"second_ball"},
        laser{"laser"};
};

// The object behind Python's Game. Calls that change the game convert their arguments first, then
// check that the game is open, then act on the core; handout() chooses between the lasting view
// and a fresh array.
class game {
  public:
    // The settings are filled by position, and their order is not that of the parameters: maxsteps
    // comes third and sticky fourth. A new setting must be put at the right place in both.
    game(pyb::handle seed, pyb::handle frameskip, pyb::handle maxframes, const std::string& obs,
         bool copy, pyb::handle sticky, pyb::handle noopmax, pyb::handle maxsteps,
         pyb::handle walls)
        : core(std::make_shared<gamecore>(
              tosettings({frameskip, maxframes, maxsteps, sticky, noopmax, walls}), topicture(obs),
              copy)) {
        // The view only needs the memory's address and shape, so it can be made before there is a
        // game; start() then marks its contents as out of date.
        makeview();
        // The type is written struct seed because the member function seed() hides the plain name
        // inside this class.
        start(seed.is_none() ? std::nullopt : std::optional<struct seed>(toseed(seed)));
    }

    // Gymnasium's reset: a new game; with a seed, that seed and the sequence that follows it.
    pyb::tuple reset(pyb::handle seed, pyb::handle /*options*/) {
        // The seed is read first: reading it may run Python code, which may close the game.
        const std::optional<struct seed> s =
            seed.is_none() ? std::nullopt : std::optional<struct seed>(toseed(seed));
        checkopen();
        // Only the game's part of the seed is compared, not its key. In a replay of seed 7,
        // reset() and reset(seed=7) start the demo again, and reset(seed=8) raises ValueError with
        // the old game untouched.
        if (core->play.replaying() && s && s->game != core->play.seed())
            throw pyb::value_error("a replay plays its demo's seed, " +
                                   std::to_string(core->play.seed()));
        // The old game's last frame must be completed while its state still exists. If that fails,
        // OSError leaves here and no new game is started.
        finishframe();
        start(s);
        return pyb::make_tuple(handout(), info());
    }

    pyb::tuple step(pyb::handle a) {
        const action act = toaction(a); // may run Python code: the game is checked after it
        checkopen();
        if (core->play.ended())
            throw std::runtime_error("the game has ended (terminated or truncated): reset() starts "
                                     "a new one");
        const stepresult r = core->play.step(act);
        // Set before handout(), which may read the view. With copy on, handout() does not clear
        // it, so a later read of obs still converts this step's screen.
        core->stale = core->kind != picture::indices;
        // PyTuple_SET_ITEM takes over the reference it is given, hence release() on each pybind11
        // object; the steal at the end likewise passes on the tuple's one reference without adding
        // another.
        PyObject* t = PyTuple_New(5);
        PyTuple_SET_ITEM(t, 0, handout().release().ptr());
        PyTuple_SET_ITEM(t, 1, PyFloat_FromDouble(static_cast<double>(r.reward)));
        PyTuple_SET_ITEM(t, 2, pyb::bool_(r.terminated).release().ptr());
        PyTuple_SET_ITEM(t, 3, pyb::bool_(r.truncated).release().ptr());
        PyTuple_SET_ITEM(t, 4, info().release().ptr());
        return pyb::reinterpret_steal<pyb::tuple>(t);
    }

    // The codes are turned into bytes before the open check, as that may run Python code. Typing
    // is refused in a replay, whose keys come from the demo, but it is not refused after the game
    // has ended.
    size_t keys(pyb::handle codes) {
        const std::string k = tokeycodes(codes);
        checkopen();
        if (core->play.replaying()) throw std::runtime_error("a replay plays only its demo's keys");
        return core->play.typekeys(reinterpret_cast<const uint8_t*>(k.data()), k.size());
    }

    // The view of this step's picture: the screen itself, or the picture made from it.
    pyb::object observation() {
        // The conversion is put off until somebody looks: with copy on, a caller who never reads
        // obs never pays for it, and reading it twice in one step converts once.
        if (core->stale) {
            core->play.makepicture(core->kind, core->made.data());
            core->stale = false;
        }
        return view;
    }
    // There is no open check here, nor in the other calls that only read: close() sets a flag and
    // frees nothing, so the last state can still be looked at.
    pyb::dict state() const { return statedict(core->play); }
    pyb::array_t<uint8_t> screen() const {
        pyb::array_t<uint8_t> out = freshpicture(picture::indices);
        // Copies the screen's own indices whatever kind the game was made with, so it neither uses
        // made nor touches stale.
        std::memcpy(out.mutable_data(), core->play.shown(), picturebytes(picture::indices));
        return out;
    }
    std::string traceline() const { return core->play.traceline(); }
    // Unlike the screenshot and the demo, which are written from what is there already, a trace
    // concerns frames still to come, so a closed game refuses it.
    void trace(pyb::handle path) {
        const std::string p = topath(path);
        checkopen();
        savetrace(core->play, p);
    }
    void screenshot(pyb::handle path) const { savescreenshot(core->play, topath(path)); }
    void record(pyb::handle path) const { savedemo(core->play, topath(path)); }

    // Plays the rest of the frame at its pause, so that the game's last frame is whole in its
    // trace, and puts the trace file in place.
    void close() {
        // A second close does nothing, so close() inside a with block is followed harmlessly by
        // the one from __exit__. The flag is set only after finishframe() succeeds: after an
        // OSError the game is still open and close() can be called again.
        if (core->closed) return;
        finishframe();
        core->closed = true;
    }

    // Only the frame skip is the caller's choice; the frame limit is the demo's last frame, and
    // the other settings keep their defaults. A demo that cannot be read raises ValueError with
    // the reader's message.
    static std::unique_ptr<game> replay(pyb::handle path, pyb::handle frameskip,
                                        const std::string& obs, bool copy) {
        demo d;
        std::string error;
        if (!readdemo(topath(path), d, error)) throw pyb::value_error(error);
        settings how;
        how.frameskip = toframeskip(frameskip);
        how.maxframes = d.lastframe;
        // The constructor for replays is private, so std::make_unique could not call it.
        return std::unique_ptr<game>(new game(how, d, topicture(obs), copy));
    }

    uint64_t frame() const { return core->play.frame(); }
    uint32_t score() const { return core->play.score(); }
    uint16_t seed() const { return core->play.seed(); }
    const settings& rules() const { return core->play.rules(); }
    bool ended() const { return core->play.ended(); }
    bool replaying() const { return core->play.replaying(); }
    std::string obsname() const { return picturename(core->kind); }

  private:
    // The demo is handed to the session before start(), because restart() asks replaying() to
    // decide which seed to use.
    game(const settings& how, const demo& d, picture kind, bool copy)
        : core(std::make_shared<gamecore>(how, kind, copy)) {
        core->play.replay(d.seed, d.keys);
        makeview();
        core->seeds.restart(d.seed);
        start(std::nullopt);
    }

    // A new game has a new screen, so a picture made from the old one must not be shown again.
    void start(std::optional<struct seed> s) {
        restart(s);
        core->stale = core->kind != picture::indices;
    }

    // Chooses the new game's seed. After Game(seed=5) the first game plays 5, and each plain
    // reset() takes the next seed of the sequence begun from 5's key; reset(seed=5) begins that
    // same series again.
    void restart(std::optional<struct seed> s) {
        // A replay goes back to its own seed and leaves the sequence alone; reset() has already
        // turned away a different one.
        if (core->play.replaying()) {
            core->play.reset(core->play.seed());
            return;
        }
        if (!s) {
            // Reached only when no seed has been given or drawn yet. Later plain resets go on
            // along the sequence instead of asking the system again.
            if (!seeded) {
                core->seeds.restartrandomly();
                seeded = true;
                // The draws too start from the system's entropy.
                core->play.reset(core->seeds.next(), std::random_device{}());
                return;
            }
            core->play.reset(core->seeds.next());
            return;
        }
        core->seeds.restart(s->key);
        seeded = true;
        // The key, not just the game's seed, goes along for the random draws, so two seeds that
        // share a game seed but differ in key can still draw differently.
        core->play.reset(s->game, s->key);
    }

    // What step() and reset() hand out: the view, or a fresh array of the picture.
    pyb::object handout() {
        // Without copy, every call returns the same Python object, whose contents change under the
        // caller. With copy, the screen is converted straight into the new array, bypassing made.
        if (!core->copy) return observation();
        pyb::array_t<uint8_t> fresh = freshpicture(core->kind);
        core->play.makepicture(core->kind, fresh.mutable_data());
        return fresh;
    }

    // Sets the Python error by hand and throws error_already_set, which carries it to the caller
    // as an OSError; a plain std::runtime_error would arrive as RuntimeError.
    void finishframe() {
        std::string error;
        if (!core->play.finish(error)) {
            PyErr_SetString(PyExc_OSError, error.c_str());
            throw pyb::error_already_set();
        }
    }

    // Call it after converting arguments, never before: a conversion can run Python code that
    // closes this very game.
    void checkopen() const {
        if (core->closed) throw std::runtime_error("the game is closed");
    }

    void makeview() {
        // The array's owner is a capsule with its own shared_ptr, so a view kept by Python holds
        // the core after the game object is gone. The core does not refer back to the view, so
        // there is no cycle to keep both alive.
        auto* keep = new std::shared_ptr<gamecore>(core);
        pyb::capsule owner(keep,
                           [](void* p) { delete static_cast<std::shared_ptr<gamecore>*>(p); });
        // The address is taken once for all steps, so this relies on shown() staying at the same
        // place. The const_cast only matches the pointer types; the array is made read-only.
        uint8_t* data = core->kind == picture::indices ? const_cast<uint8_t*>(core->play.shown())
                                                       : core->made.data();
        std::vector<pyb::ssize_t> shape = pictureshape(core->kind);
        std::vector<pyb::ssize_t> strides(shape.size());
        pyb::ssize_t stride = 1;
        // Strides in bytes, from the last axis back: for shape 480 x 640 x 3 they come out as
        // 1920, 3 and 1. The test comes before the decrement, so the unsigned index reaches 0 and
        // stops.
        for (size_t i = shape.size(); i-- > 0;) {
            strides[i] = stride;
            stride *= shape[i];
        }
        view = readonlyview(data, shape, strides, owner);
    }

    pyb::dict info() const {
        // Made once and never freed: a Python object must not outlive the interpreter's end
        // in a static's destructor.
        static const infokeys& k = *new infokeys;
        const gamestate& g = core->play.state();
        pyb::dict d;
        PyObject* o = d.ptr();
        // PyDict_SetItem adds a reference of its own, unlike PyTuple_SET_ITEM in step(), so the
        // one that came with the new value must be dropped here or it would leak.
        const auto put = [o](const pyb::str& key, PyObject* value) {
            PyDict_SetItem(o, key.ptr(), value);
            Py_DECREF(value);
        };
        put(k.frame, PyLong_FromUnsignedLongLong(core->play.frame()));
        put(k.score, PyLong_FromUnsignedLong(g.score));
        put(k.bricks, PyLong_FromLong(g.nblocks));
        // Exactly 1 counts as true; any other value of the field, nonzero or not, gives False.
        put(k.secondball, PyBool_FromLong(g.dopple == 1));
        put(k.laser, PyBool_FromLong(g.ms == 1));
        return d;
    }

    std::shared_ptr<gamecore> core;
    pyb::object view;
    // Whether the sequence has a starting point, given or drawn; unused in a replay.
    bool seeded = false;
};

} // namespace

// Most arguments are bound as raw handles, so the converters called by the class decide what is
// accepted, not pybind11's own casts. The names and defaults are matched to the constructor by
// position and must follow its order.
void addgame(pyb::module_& m) {
    pyb::class_<game>(m, "Game", R"(One game of pixelwall, with Gymnasium's reset and step.

Game(seed=None, frameskip=1, max_frames=0, obs="indices", *, copy=True,
     repeat_action_probability=0.0, noop_max=0, max_steps=0, walls=0)

seed: any whole number from 0 up (its low 16 bits are the game's seed, the seed of the walls'
colours); None draws one. frameskip: frames a step plays, its action's key typed at the start
of the first. max_frames: the game is truncated at that frame (0: never); max_steps: after
that many steps (0: never); walls: the game terminates when that many walls are cleared
(0: never), an end that an agent can reach. obs: "indices" (480 x 640 colour indices), "indices_half"
(240 x 320), "rgb" (480 x 640 x 3), "rgb_half" (240 x 320 x 3) or "gray_84" (84 x 84 grey
levels). copy: step() and reset() return a fresh array that nothing changes later; False
returns the read-only view that the obs property always gives, valid until the next step,
reset or close (keep it with obs.copy()).
repeat_action_probability: the chance that a step types the last step's key instead of its
own (sticky actions); noop_max: a new game begins with from 0 to noop_max steps of no key.
Both are drawn from the game's own generator, seeded by reset(seed=...), so a seed repeats
its episode exactly; with their defaults the game is the exact game of the given keys.

The game starts at once, so step() may come before reset().)")
        .def(pyb::init<pyb::handle, pyb::handle, pyb::handle, const std::string&, bool, pyb::handle,
                       pyb::handle, pyb::handle, pyb::handle>(),
             pyb::arg("seed") = pyb::none(), pyb::arg("frameskip") = 1, pyb::arg("max_frames") = 0,
             pyb::arg("obs") = "indices", pyb::kw_only(), pyb::arg("copy") = true,
             pyb::arg("repeat_action_probability") = 0.0, pyb::arg("noop_max") = 0,
             pyb::arg("max_steps") = 0, pyb::arg("walls") = 0)
        .def("reset", &game::reset, pyb::arg("seed") = pyb::none(),
             pyb::arg("options") = pyb::none(),
             "A new game: (obs, info). With a seed, that seed; without, the next of the seeds that "
             "follow the last one given.")
        .def("step", &game::step, pyb::arg("action"),
             "Plays one step: (obs, reward, terminated, truncated, info). reward is the score's "
             "change; terminated is true after a q typed with keys(); truncated when max_frames "
             "is reached.")
        .def("keys", &game::keys, pyb::arg("codes"),
             "Types raw key codes (a str of characters 0 to 255, or bytes) into the keyboard; the "
             "next frames read them, one a frame. Returns how many entered the 15-key buffer.")
        .def("state", &game::state, "The game's record, as a dict of its fields.")
        .def("screen", &game::screen,
             "A fresh copy of the screen as shown: (480, 640) colour indices, whatever obs is.")
        .def("trace_line", &game::traceline,
             "The native --trace line of the newest frame that has ended ('' before any).")
        .def("trace", &game::trace, pyb::arg("path"),
             "Writes the native --trace of the frames from now on into path, put in place by "
             "close() or reset().")
        .def("screenshot", &game::screenshot, pyb::arg("path"),
             "Writes the screen as shown as the native --screenshot writes it (an indexed PNG).")
        .def("record", &game::record, pyb::arg("path"),
             "Writes the demo of the game so far (the --record format), for --replay.")
        .def_static("replay", &game::replay, pyb::arg("path"), pyb::arg("frameskip") = 1,
                    pyb::arg("obs") = "indices", pyb::kw_only(), pyb::arg("copy") = true,
                    "A game that plays a demo file: its seed and its keys; the actions are "
                    "ignored, and it is truncated at the demo's last frame.")
        .def("close", &game::close,
             "Ends the game: plays the rest of its last frame and puts a trace in place.")
        .def("__enter__", [](pyb::object self) { return self; })
        .def("__exit__", [](game& g, pyb::args) { g.close(); })
        .def_property_readonly("obs", &game::observation,
                               "The last observation as a read-only view of the game's memory, "
                               "valid until the next step, reset or close: obs.copy() keeps it.")
        .def_property_readonly("frame", &game::frame, "Frames begun since the reset.")
        .def_property_readonly("score", &game::score)
        .def_property_readonly("seed", &game::seed, "The seed of this game.")
        .def_property_readonly("frameskip", [](const game& g) { return g.rules().frameskip; })
        .def_property_readonly("max_frames", [](const game& g) { return g.rules().maxframes; })
        .def_property_readonly("max_steps", [](const game& g) { return g.rules().maxsteps; })
        .def_property_readonly("repeat_action_probability",
                               [](const game& g) { return g.rules().sticky; })
        .def_property_readonly("noop_max", [](const game& g) { return g.rules().noopmax; })
        .def_property_readonly("walls", [](const game& g) { return g.rules().walls; })
        .def_property_readonly("ended", &game::ended, "Terminated or truncated: reset() next.")
        .def_property_readonly("replaying", &game::replaying)
        .def_property_readonly("obs_type", &game::obsname);
}

} // namespace pw::py
