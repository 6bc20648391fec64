// SPDX-License-Identifier: MIT
// pixelwall.VectorGame: n games stepped together by C++ threads, with Gymnasium's vector API.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "arguments.h"
#include "pygame.h"
#include "session.h"
#include "sessionarray.h"
#include "steppool.h"

namespace pw::py {

namespace {

// The games, their batch pictures and what a step gives back, shared with the views handed
// out. The games lie in one array, so their screens are a fixed distance apart: one strided
// view of that array is the batch of every screen, drawn into by the games themselves.
struct vectorcore {
    vectorcore(size_t n, int frameskip, uint64_t maxframes, picture kind)
        : games(n, frameskip, maxframes), kind(kind),
          made(kind == picture::indices ? 0 : n * picturebytes(kind)), acts(n), results(n),
          seeds(n), resetting(n, false), failures(n) {}
    sessionarray games;
    picture kind;
    std::vector<uint8_t> made;
    std::vector<action> acts;
    std::vector<stepresult> results;
    std::vector<seedsequence> seeds;
    std::vector<bool> resetting; // the game ended in the last step: this step starts a new one
    std::vector<std::string> failures; // a trace that could not be put in place at a reset
    std::unique_ptr<steppool> pool;
    bool closed = false;
    bool stepping = false; // the threads are stepping the games, without the GIL
};

// Threads that pay for themselves: a game's step is about a microsecond, and handing a batch
// to other threads and waiting for the last of them costs a few, more on a busy machine. So a
// thread for every 16 games, and no more threads than the machine has cores.
int defaultthreads(size_t n) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::max<size_t>(1, std::min<size_t>(n / 16, cores)));
}

class vectorgame {
  public:
    vectorgame(pyb::handle n, pyb::handle seeds, pyb::handle threads, pyb::handle frameskip,
               pyb::handle maxframes, const std::string& obs) {
        const size_t count = tocount(n);
        const int skip = toframeskip(frameskip);
        const uint64_t limit = tomaxframes(maxframes);
        const picture kind = topicture(obs);
        int t = defaultthreads(count);
        if (!threads.is_none()) {
            long long v = 0;
            if (PyBool_Check(threads.ptr()) || !PyLong_Check(threads.ptr()) ||
                (v = PyLong_AsLongLong(threads.ptr())) < 1 || v > 1024) {
                PyErr_Clear();
                throw pyb::value_error("threads is a whole number from 1 to 1024 (or None), not " +
                                       pyb::repr(threads).cast<std::string>());
            }
            t = static_cast<int>(std::min<long long>(v, static_cast<long long>(count)));
        }
        core = std::make_shared<vectorcore>(count, skip, limit, kind);
        startall(seeds);
        core->pool = std::make_unique<steppool>(t);
        makeviews();
        makepictures();
    }

    pyb::tuple reset(pyb::handle seed, pyb::handle /*options*/) {
        checkopen();
        finishall();
        startall(seed);
        std::fill(core->resetting.begin(), core->resetting.end(), false);
        makepictures();
        return pyb::make_tuple(view, info());
    }

    pyb::tuple step(pyb::handle actions) {
        checkopen();
        readactions(actions);
        vectorcore& c = *core;
        // The GIL is let go while the games step: another Python thread must not step them, or
        // touch them, meanwhile.
        if (c.stepping) throw std::runtime_error("another thread is stepping these games");
        c.stepping = true;
        struct done {
            bool& flag;
            ~done() { flag = false; }
        } unmark{c.stepping};
        for (size_t i = 0; i < c.games.size(); ++i) c.resetting[i] = c.games[i].ended();
        {
            pyb::gil_scoped_release free;
            c.pool->run(c.games.size(), [&c](size_t first, size_t last) {
                for (size_t i = first; i < last; ++i) {
                    session& g = c.games[i];
                    if (c.resetting[i]) {
                        // Gymnasium's next-step autoreset: the step after the end starts a new
                        // game and shows its first screen; the action is not used.
                        g.finish(c.failures[i]);
                        g.reset(c.seeds[i].next());
                        c.results[i] = stepresult{};
                    } else {
                        c.results[i] = g.step(c.acts[i]);
                    }
                    if (c.kind != picture::indices)
                        g.makepicture(c.kind, c.made.data() + i * picturebytes(c.kind));
                }
            });
        }
        for (std::string& f : c.failures)
            if (!f.empty()) {
                const std::string message = std::move(f);
                f.clear();
                PyErr_SetString(PyExc_OSError, message.c_str());
                throw pyb::error_already_set();
            }
        const size_t n = c.games.size();
        pyb::array_t<double> rewards(static_cast<pyb::ssize_t>(n));
        pyb::array_t<bool> terminated(static_cast<pyb::ssize_t>(n));
        pyb::array_t<bool> truncated(static_cast<pyb::ssize_t>(n));
        double* r = rewards.mutable_data();
        bool* te = terminated.mutable_data();
        bool* tr = truncated.mutable_data();
        for (size_t i = 0; i < n; ++i) {
            r[i] = static_cast<double>(c.results[i].reward);
            te[i] = c.results[i].terminated;
            tr[i] = c.results[i].truncated;
        }
        return pyb::make_tuple(view, rewards, terminated, truncated, info());
    }

    size_t numenvs() const { return core->games.size(); }
    int threads() const { return core->pool->threads(); }
    pyb::object observations() const { return view; }
    pyb::dict state(pyb::handle i) const { return statedict(at(i)); }
    std::string traceline(pyb::handle i) const { return at(i).traceline(); }
    void trace(pyb::handle i, const std::string& path) {
        checkopen();
        savetrace(at(i), path);
    }
    void screenshot(pyb::handle i, const std::string& path) const { savescreenshot(at(i), path); }
    void record(pyb::handle i, const std::string& path) const { savedemo(at(i), path); }
    size_t keys(pyb::handle i, pyb::handle codes) {
        const std::string k = tokeycodes(codes);
        session& g = at(i);
        checkopen();
        return g.typekeys(reinterpret_cast<const uint8_t*>(k.data()), k.size());
    }
    std::vector<uint16_t> seeds() const {
        std::vector<uint16_t> s;
        for (const session& g : core->games) s.push_back(g.seed());
        return s;
    }

    void close() {
        if (core->closed) return;
        finishall();
        core->pool.reset();
        core->closed = true;
    }
    std::string obsname() const { return picturename(core->kind); }
    int frameskip() const { return core->games[0].frameskip(); }
    uint64_t maxframes() const { return core->games[0].maxframes(); }

  private:
    static size_t tocount(pyb::handle n) {
        long long v = 0;
        if (PyBool_Check(n.ptr()) || !PyLong_Check(n.ptr()) ||
            (v = PyLong_AsLongLong(n.ptr())) < 1 || v > 65536) {
            PyErr_Clear();
            throw pyb::value_error(
                "n is the number of games, a whole number from 1 to 65536, not " +
                pyb::repr(n).cast<std::string>());
        }
        return static_cast<size_t>(v);
    }

    session& at(pyb::handle index) const {
        if (core->stepping) throw std::runtime_error("another thread is stepping these games");
        long long v = -1;
        if (!PyBool_Check(index.ptr()) && PyIndex_Check(index.ptr())) {
            v = PyNumber_AsSsize_t(index.ptr(), nullptr);
            PyErr_Clear();
        }
        if (v < 0 || static_cast<size_t>(v) >= core->games.size())
            throw pyb::value_error("a game's index is from 0 to " +
                                   std::to_string(core->games.size() - 1) + ", not " +
                                   pyb::repr(index).cast<std::string>());
        return core->games[static_cast<size_t>(v)];
    }

    // None: seeds drawn from the system; an int s: s, s + 1, ... as Gymnasium's vector reset
    // gives them; a sequence: one seed for each game.
    void startall(pyb::handle seed) {
        vectorcore& c = *core;
        const size_t n = c.games.size();
        std::vector<uint16_t> s(n);
        if (seed.is_none()) {
            for (size_t i = 0; i < n; ++i) {
                if (!seeded) c.seeds[i].restartrandomly();
                s[i] = c.seeds[i].next();
            }
        } else if (PyLong_Check(seed.ptr()) || PyIndex_Check(seed.ptr())) {
            const uint16_t first = toseed(seed);
            if (first + n - 1 > 65535)
                throw pyb::value_error("the seeds " + std::to_string(first) + " to " +
                                       std::to_string(first + n - 1) +
                                       " go beyond 65535: give a smaller seed or one per game");
            for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint16_t>(first + i);
        } else {
            if (PyUnicode_Check(seed.ptr()) || PyBytes_Check(seed.ptr()) ||
                !PySequence_Check(seed.ptr()))
                throw pyb::value_error("seeds are None, one whole number, or one per game, not " +
                                       pyb::repr(seed).cast<std::string>());
            const pyb::sequence list = pyb::reinterpret_borrow<pyb::sequence>(seed);
            if (list.size() != n)
                throw pyb::value_error("seeds gives " + std::to_string(list.size()) +
                                       " seeds for " + std::to_string(n) + " games");
            for (size_t i = 0; i < n; ++i) s[i] = toseed(list[i]);
        }
        if (!seed.is_none())
            for (size_t i = 0; i < n; ++i) c.seeds[i].restart(s[i]);
        seeded = true;
        for (size_t i = 0; i < n; ++i) c.games[i].reset(s[i]);
    }

    void finishall() {
        for (session& g : core->games) {
            std::string error;
            if (!g.finish(error)) {
                PyErr_SetString(PyExc_OSError, error.c_str());
                throw pyb::error_already_set();
            }
        }
    }

    void readactions(pyb::handle actions) {
        vectorcore& c = *core;
        const size_t n = c.games.size();
        // The common case, an int64 array of the right shape, read as it is.
        using int64s = pyb::array_t<int64_t, pyb::array::c_style>;
        if (pyb::isinstance<int64s>(actions)) {
            const auto a = pyb::reinterpret_borrow<int64s>(actions);
            if (a.ndim() == 1 && static_cast<size_t>(a.shape(0)) == n) return takeactions(a.data());
        }
        pyb::array a = pyb::array::ensure(actions);
        if (!a) {
            PyErr_Clear();
            throw pyb::value_error("actions are an array of " + std::to_string(n) +
                                   " whole numbers");
        }
        const char kindof = a.dtype().kind();
        if (kindof != 'i' && kindof != 'u')
            throw pyb::value_error("actions are whole numbers from 0 to 5, not of dtype " +
                                   pyb::str(a.dtype()).cast<std::string>());
        if (a.ndim() != 1 || static_cast<size_t>(a.shape(0)) != n)
            throw pyb::value_error("actions have the shape (" + std::to_string(n) + ",), not " +
                                   pyb::str(a.attr("shape")).cast<std::string>());
        using forcedint64s = pyb::array_t<int64_t, pyb::array::c_style | pyb::array::forcecast>;
        const auto as64 = forcedint64s::ensure(a);
        takeactions(as64.data());
    }

    void takeactions(const int64_t* v) {
        vectorcore& c = *core;
        for (size_t i = 0; i < c.games.size(); ++i) {
            if (v[i] < 0 || v[i] >= actioncount)
                throw pyb::value_error("actions are from 0 to 5: game " + std::to_string(i) +
                                       " was given " + std::to_string(v[i]));
            c.acts[i] = static_cast<action>(v[i]);
        }
    }

    void makepictures() {
        vectorcore& c = *core;
        if (c.kind == picture::indices) return;
        for (size_t i = 0; i < c.games.size(); ++i)
            c.games[i].makepicture(c.kind, c.made.data() + i * picturebytes(c.kind));
    }

    void makeviews() {
        vectorcore& c = *core;
        auto* keep = new std::shared_ptr<vectorcore>(core);
        pyb::capsule owner(keep,
                           [](void* p) { delete static_cast<std::shared_ptr<vectorcore>*>(p); });
        const auto n = static_cast<pyb::ssize_t>(c.games.size());
        std::vector<pyb::ssize_t> shape = pictureshape(c.kind);
        std::vector<pyb::ssize_t> strides(shape.size());
        pyb::ssize_t stride = 1;
        for (size_t i = shape.size(); i-- > 0;) {
            strides[i] = stride;
            stride *= shape[i];
        }
        shape.insert(shape.begin(), n);
        if (c.kind != picture::indices) {
            strides.insert(strides.begin(), stride);
            view = readonlyview(c.made.data(), shape, strides, owner);
            return;
        }
        // The screens themselves, where the games draw: evenly spaced in the games' array.
        const uint8_t* first = c.games[0].shown();
        const pyb::ssize_t apart = n > 1 ? c.games[1].shown() - first : stride;
        for (pyb::ssize_t i = 1; i < n; ++i)
            if (c.games[static_cast<size_t>(i)].shown() != first + i * apart)
                throw std::logic_error("the games' screens are not evenly spaced");
        strides.insert(strides.begin(), apart);
        view = readonlyview(const_cast<uint8_t*>(first), shape, strides, owner);
    }

    pyb::dict info() const {
        const vectorcore& c = *core;
        const auto n = static_cast<pyb::ssize_t>(c.games.size());
        pyb::array_t<int64_t> frame(n), score(n), bricks(n);
        int64_t* f = frame.mutable_data();
        int64_t* s = score.mutable_data();
        int64_t* b = bricks.mutable_data();
        for (pyb::ssize_t i = 0; i < n; ++i) {
            const session& g = c.games[static_cast<size_t>(i)];
            f[i] = static_cast<int64_t>(g.frame());
            s[i] = g.score();
            b[i] = g.state().nblocks;
        }
        // Every game has every key: one read-only mask for all of them, made once.
        if (!every) {
            pyb::array_t<bool> mask(n);
            std::fill(mask.mutable_data(), mask.mutable_data() + n, true);
            pyb::detail::array_proxy(mask.ptr())->flags &=
                ~pyb::detail::npy_api::NPY_ARRAY_WRITEABLE_;
            every = mask;
        }
        pyb::dict d;
        d["frame"] = frame;
        d["_frame"] = every;
        d["score"] = score;
        d["_score"] = every;
        d["bricks"] = bricks;
        d["_bricks"] = every;
        return d;
    }

    void checkopen() const {
        if (core->closed) throw std::runtime_error("the games are closed");
        if (core->stepping) throw std::runtime_error("another thread is stepping these games");
    }

    std::shared_ptr<vectorcore> core;
    pyb::object view;
    mutable pyb::object every;
    bool seeded = false;
};

} // namespace

void addvectorgame(pyb::module_& m) {
    pyb::class_<vectorgame>(m, "VectorGame",
                            R"(n games stepped together, with Gymnasium's vector API.

VectorGame(n, seeds=None, threads=None, frameskip=1, max_frames=0, obs="indices")

seeds: None (drawn), one whole number s (the games get s, s + 1, ...), or one per game.
threads: how many threads step the games, the caller's included (None: one for every 16
games, at most the machine's cores). Each step returns the batch of every game's picture:
with obs="indices" a read-only (n, 480, 640) view of the games' own screens, valid until the
next step; the other kinds of picture are made by the threads into one batch array.

A game that ends (truncated at max_frames, or terminated) is started anew by the next step,
whose action for it is not used and whose picture is its new game's first (Gymnasium's
next-step autoreset); its seed is the next of the seeds following the game's last.)")
        .def(pyb::init<pyb::handle, pyb::handle, pyb::handle, pyb::handle, pyb::handle,
                       const std::string&>(),
             pyb::arg("n"), pyb::arg("seeds") = pyb::none(), pyb::arg("threads") = pyb::none(),
             pyb::arg("frameskip") = 1, pyb::arg("max_frames") = 0, pyb::arg("obs") = "indices")
        .def("reset", &vectorgame::reset, pyb::arg("seed") = pyb::none(),
             pyb::arg("options") = pyb::none(), "New games for all: (observations, info).")
        .def("step", &vectorgame::step, pyb::arg("actions"),
             "Steps every game: (observations, rewards, terminated, truncated, info).")
        .def("keys", &vectorgame::keys, pyb::arg("index"), pyb::arg("codes"),
             "Types raw key codes into game index's keyboard.")
        .def("state", &vectorgame::state, pyb::arg("index"), "Game index's record, as a dict.")
        .def("trace_line", &vectorgame::traceline, pyb::arg("index"),
             "The native --trace line of game index's newest frame that has ended.")
        .def("trace", &vectorgame::trace, pyb::arg("index"), pyb::arg("path"),
             "Writes game index's native --trace from now on into path, put in place when that "
             "game ends, at reset() or at close().")
        .def("screenshot", &vectorgame::screenshot, pyb::arg("index"), pyb::arg("path"),
             "Writes game index's screen as the native --screenshot writes it.")
        .def("record", &vectorgame::record, pyb::arg("index"), pyb::arg("path"),
             "Writes the demo of game index so far.")
        .def("close", &vectorgame::close)
        .def("__enter__", [](pyb::object self) { return self; })
        .def("__exit__", [](vectorgame& g, pyb::args) { g.close(); })
        .def("__len__", &vectorgame::numenvs)
        .def_property_readonly("num_envs", &vectorgame::numenvs)
        .def_property_readonly("threads", &vectorgame::threads)
        .def_property_readonly("obs", &vectorgame::observations, "The last batch of pictures.")
        .def_property_readonly("seeds", &vectorgame::seeds, "The seed of each game in play.")
        .def_property_readonly("frameskip", &vectorgame::frameskip)
        .def_property_readonly("max_frames", &vectorgame::maxframes)
        .def_property_readonly("obs_type", &vectorgame::obsname);
}

} // namespace pw::py
