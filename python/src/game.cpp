// SPDX-License-Identifier: MIT
// pixelwall.Game: one game with Gymnasium's reset and step.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>

#include "app/demo.h"
#include "arguments.h"
#include "pygame.h"
#include "session.h"

namespace pw::py {

namespace {

// What the Python object holds, shared with the views it hands out: a view keeps the game's
// memory alive even after the game object is gone.
struct gamecore {
    // The buffer gets its full size here and is not resized later, since views keep a raw pointer
    // into it.
    gamecore(int frameskip, uint64_t maxframes, picture kind)
        : play(frameskip, maxframes), kind(kind), made(picturebytes(kind)) {}
    session play;
    picture kind;
    std::vector<uint8_t> made; // the picture of another kind than the screen's own indices
    seedsequence seeds;
    // Set by close() alone. From then on reset, step, keys and trace refuse to run, while the
    // members that only read or save the game still work.
    bool closed = false;
};

// The dict keys, made once.
struct infokeys {
    pyb::str frame{"frame"}, score{"score"}, bricks{"bricks"}, secondball{"second_ball"},
        laser{"laser"};
};

// All observations of one game are the same NumPy view over memory in core. A step or reset
// overwrites that memory in place, so an observation kept from an earlier step shows the newest
// picture unless the caller copied it. The view is made once, so the session's screen must stay at
// one address for the life of the game.
class game {
  public:
    game(pyb::handle seed, pyb::handle frameskip, pyb::handle maxframes, const std::string& obs)
        : core(std::make_shared<gamecore>(toframeskip(frameskip), tomaxframes(maxframes),
                                          topicture(obs))) {
        makeview();
        start(seed);
    }

    // Gymnasium's reset: a new game; with a seed, that seed and the sequence that follows it.
    pyb::tuple reset(pyb::handle seed, pyb::handle /*options*/) {
        checkopen();
        // A replay takes None or its own seed: with a demo of seed 4711, reset(4711) works and
        // reset(1) raises. The test comes before finishframe(), so a refused seed leaves the
        // running game as it was.
        if (core->play.replaying() && !seed.is_none() && toseed(seed) != core->play.seed())
            throw pyb::value_error("a replay plays its demo's seed, " +
                                   std::to_string(core->play.seed()));
        // The old game's last frame has to be played out before start() resets the session, or its
        // trace would end in a partial frame.
        finishframe();
        start(seed);
        return pyb::make_tuple(observation(), info());
    }

    pyb::tuple step(pyb::handle a) {
        // The action is checked even before the closed and ended tests, and all three come before
        // play.step(), so a refused call does not advance the game.
        const action act = toaction(a);
        checkopen();
        if (core->play.ended())
            throw std::runtime_error("the game has ended (terminated or truncated): reset() starts "
                                     "a new one");
        const stepresult r = core->play.step(act);
        // For plain indices the view looks at the screen itself and is already up to date. The
        // other kinds are redrawn into the buffer their view shows.
        if (core->kind != picture::indices) core->play.makepicture(core->kind, core->made.data());
        // The tuple is built with the C API, whose PyTuple_SET_ITEM takes over the reference it is
        // given. The view therefore needs an extra one for each step, or it would be freed while
        // the game still holds it; the temporaries give theirs up with release().
        PyObject* t = PyTuple_New(5);
        PyTuple_SET_ITEM(t, 0, view.inc_ref().ptr());
        PyTuple_SET_ITEM(t, 1, PyFloat_FromDouble(static_cast<double>(r.reward)));
        PyTuple_SET_ITEM(t, 2, pyb::bool_(r.terminated).release().ptr());
        PyTuple_SET_ITEM(t, 3, pyb::bool_(r.truncated).release().ptr());
        PyTuple_SET_ITEM(t, 4, info().release().ptr());
        // Steals the one reference PyTuple_New returned; borrowing it would leak a tuple every
        // step.
        return pyb::reinterpret_steal<pyb::tuple>(t);
    }

    size_t keys(pyb::handle codes) {
        const std::string k = tokeycodes(codes);
        checkopen();
        if (core->play.replaying()) throw std::runtime_error("a replay plays only its demo's keys");
        // The codes were stored as char, which may be signed; reading them as uint8_t brings back
        // 128 to 255.
        return core->play.typekeys(reinterpret_cast<const uint8_t*>(k.data()), k.size());
    }

    pyb::object observation() const { return view; }
    pyb::dict state() const { return statedict(core->play); }
    std::string traceline() const { return core->play.traceline(); }
    void trace(const std::string& path) {
        checkopen();
        savetrace(core->play, path);
    }
    void screenshot(const std::string& path) const { savescreenshot(core->play, path); }
    void record(const std::string& path) const { savedemo(core->play, path); }

    // Plays the rest of the frame at its pause, so that the game's last frame is whole in its
    // trace, and puts the trace file in place.
    void close() {
        // A second close() does nothing, so leaving a with block after an explicit close() is
        // harmless. The flag is set only after finishframe() has succeeded: if that raises
        // OSError, the game stays open and close() can be called again.
        if (core->closed) return;
        finishframe();
        core->closed = true;
    }

    static std::unique_ptr<game> replay(const std::string& path, pyb::handle frameskip,
                                        const std::string& obs) {
        demo d;
        std::string error;
        if (!readdemo(path, d, error)) throw pyb::value_error(error);
        // Plain new, because make_unique cannot reach the private constructor.
        auto g = std::unique_ptr<game>(new game(toframeskip(frameskip), d, topicture(obs)));
        return g;
    }

    uint64_t frame() const { return core->play.frame(); }
    uint32_t score() const { return core->play.score(); }
    uint16_t seed() const { return core->play.seed(); }
    int frameskip() const { return core->play.frameskip(); }
    uint64_t maxframes() const { return core->play.maxframes(); }
    bool ended() const { return core->play.ended(); }
    bool replaying() const { return core->play.replaying(); }
    std::string obsname() const { return picturename(core->kind); }

  private:
    // The demo's last frame serves as the frame limit, which is what truncates a replay.
    // play.replay() must come before start(), because restart() asks replaying() to decide which
    // seed to use.
    game(int frameskip, const demo& d, picture kind)
        : core(std::make_shared<gamecore>(frameskip, d.lastframe, kind)) {
        core->play.replay(d.seed, d.keys);
        makeview();
        core->seeds.restart(d.seed);
        start(pyb::none());
    }

    // The picture is made after the restart, so that the first observation already shows the new
    // game.
    void start(pyb::handle seed) {
        restart(seed);
        if (core->kind != picture::indices) core->play.makepicture(core->kind, core->made.data());
    }

    // A replay starts again from its own seed. Otherwise a given seed is played itself and also
    // restarts the sequence: after Game(seed=7), two plain resets play the first and second seeds
    // drawn from 7, and repeating those calls gives the same games.
    void restart(pyb::handle seed) {
        if (core->play.replaying()) {
            core->play.reset(core->play.seed());
            return;
        }
        if (seed.is_none()) {
            // Entropy is drawn only if no seed has been given or drawn yet; later resets without a
            // seed go on along the same sequence.
            if (!seeded) core->seeds.restartrandomly();
            seeded = true;
            core->play.reset(core->seeds.next());
            return;
        }
        const uint16_t s = toseed(seed);
        core->seeds.restart(s);
        seeded = true;
        core->play.reset(s);
    }

    void finishframe() {
        std::string error;
        if (!core->play.finish(error)) {
            // The session reports failure as text; it is set as a Python OSError by hand and then
            // thrown as the error already pending.
            PyErr_SetString(PyExc_OSError, error.c_str());
            throw pyb::error_already_set();
        }
    }

    void checkopen() const {
        if (core->closed) throw std::runtime_error("the game is closed");
    }

    void makeview() {
        // A shared_ptr on the heap, owned by the capsule that becomes the view's base. When the
        // last array using that base goes, the capsule deletes it, and the core is freed if the
        // game object has gone too.
        auto* keep = new std::shared_ptr<gamecore>(core);
        pyb::capsule owner(keep,
                           [](void* p) { delete static_cast<std::shared_ptr<gamecore>*>(p); });
        // The const is cast away only because the array takes a plain pointer; readonlyview() then
        // bars writing through it.
        uint8_t* data = core->kind == picture::indices ? const_cast<uint8_t*>(core->play.shown())
                                                       : core->made.data();
        std::vector<pyb::ssize_t> shape = pictureshape(core->kind);
        std::vector<pyb::ssize_t> strides(shape.size());
        pyb::ssize_t stride = 1;
        // Strides are built from the last axis backwards. For 480 x 640 x 3 they come out as 1 for
        // the channel, 3 for the column and 1920 for the row. The test before the decrement ends
        // the loop without the unsigned index wrapping.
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
        // PyDict_SetItem takes a reference of its own, unlike PyTuple_SET_ITEM in step(), so the
        // one passed in is dropped here. Each value must therefore be a new reference.
        const auto put = [o](const pyb::str& key, PyObject* value) {
            PyDict_SetItem(o, key.ptr(), value);
            Py_DECREF(value);
        };
        put(k.frame, PyLong_FromUnsignedLongLong(core->play.frame()));
        put(k.score, PyLong_FromUnsignedLong(g.score));
        put(k.bricks, PyLong_FromLong(g.nblocks));
        put(k.secondball, PyBool_FromLong(g.dopple == 1));
        put(k.laser, PyBool_FromLong(g.ms == 1));
        return d;
    }

    std::shared_ptr<gamecore> core;
    // The view holds the core through its capsule, but the core does not hold the view, so there
    // is no cycle to keep both alive.
    pyb::object view;
    bool seeded = false;
};

} // namespace

// Seed, frameskip and max_frames are bound as bare handles, so that a wrong value reaches the
// checks in arguments.cpp and raises their ValueError instead of pybind11's TypeError for a failed
// conversion.
void addgame(pyb::module_& m) {
    pyb::class_<game>(m, "Game", R"(One game of pixelwall, with Gymnasium's reset and step.

Game(seed=None, frameskip=1, max_frames=0, obs="indices")

seed: 0 to 65535, the seed of the walls' colours; None draws one. frameskip: frames a step
plays, its action's key typed at the start of the first. max_frames: the game is truncated
after that many frames (0: never). obs: "indices" (480 x 640 colour indices, a read-only
view of the screen itself, valid until the next step), "indices_half" (240 x 320),
"rgb" (480 x 640 x 3) or "rgb_half" (240 x 320 x 3).

The game starts at once, so step() may come before reset().)")
        .def(pyb::init<pyb::handle, pyb::handle, pyb::handle, const std::string&>(),
             pyb::arg("seed") = pyb::none(), pyb::arg("frameskip") = 1, pyb::arg("max_frames") = 0,
             pyb::arg("obs") = "indices")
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
                    pyb::arg("obs") = "indices",
                    "A game that plays a demo file: its seed and its keys; the actions are "
                    "ignored, and it is truncated at the demo's last frame.")
        .def("close", &game::close,
             "Ends the game: plays the rest of its last frame and puts a trace in place.")
        .def("__enter__", [](pyb::object self) { return self; })
        .def("__exit__", [](game& g, pyb::args) { g.close(); })
        .def_property_readonly("obs", &game::observation, "The last observation.")
        .def_property_readonly("frame", &game::frame, "Frames begun since the reset.")
        .def_property_readonly("score", &game::score)
        .def_property_readonly("seed", &game::seed, "The seed of this game.")
        .def_property_readonly("frameskip", &game::frameskip)
        .def_property_readonly("max_frames", &game::maxframes)
        .def_property_readonly("ended", &game::ended, "Terminated or truncated: reset() next.")
        .def_property_readonly("replaying", &game::replaying)
        .def_property_readonly("obs_type", &game::obsname);
}

} // namespace pw::py
