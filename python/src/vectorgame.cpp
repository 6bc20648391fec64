// SPDX-License-Identifier: MIT
// pixelwall.VectorGame: n games stepped together by C++ threads, with Gymnasium's vector API.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "arguments.h"
#include "classes.h"
#include "shared.h"
#include "session.h"
#include "sessionarray.h"
#include "steppool.h"

namespace pw::py {

namespace {

// The games, their batch pictures and what a step gives back, shared with the views handed
// out. The games lie in one array, so their screens are a fixed distance apart: one strided
// view of that array is the batch of every screen, drawn into by the games themselves.
struct vectorcore {
    vectorcore(size_t n, const settings& how, picture kind, bool copy)
        : games(n, how), kind(kind), copy(copy),
          made(kind == picture::indices ? 0 : n * picturebytes(kind)), acts(n), seeds(n),
          failures(n) {}
    sessionarray games;
    picture kind;
    bool copy; // each step hands out a fresh batch array, not the view
    std::vector<uint8_t> made;
    bool stale = false; // made is not yet this step's
    std::vector<action> acts;
    std::vector<seedsequence> seeds;
    std::vector<std::string> failures; // a trace that could not be put in place at a reset
    std::atomic<bool> failed{false};   // one of them is not empty
    std::unique_ptr<steppool> pool;
    bool closed = false;
    bool stepping = false; // the threads are stepping the games, without the GIL
};

// One thread for each core this process may run on (its affinity, as os.sched_getaffinity
// gives it: a job confined to two cores of a big machine gets two), and no more than games.
int defaultthreads(size_t n) {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
#endif
    return static_cast<int>(std::min<size_t>(n, cores));
}

// num_threads, or its older name threads: a whole number from 1 to 1024, or None.
int tothreads(pyb::handle numthreads, pyb::handle threads, size_t games) {
    if (!numthreads.is_none() && !threads.is_none())
        throw pyb::value_error("num_threads and threads are one setting: give one of them");
    const pyb::handle given = numthreads.is_none() ? threads : numthreads;
    if (given.is_none()) return defaultthreads(games);
    return static_cast<int>(std::min<long long>(
        towhole(given, 1, 1024, "num_threads is a whole number from 1 to 1024 (or None)"),
        static_cast<long long>(games)));
}

// What a step gives back besides the pictures, as the arrays handed to Python, which the
// threads fill in place, each game its own elements.
struct batchfigures {
    explicit batchfigures(size_t n)
        : rewards(pyb::ssize_t(n)), terminated(pyb::ssize_t(n)), truncated(pyb::ssize_t(n)),
          frame(pyb::ssize_t(n)), score(pyb::ssize_t(n)), bricks(pyb::ssize_t(n)),
          second(pyb::ssize_t(n)), laser(pyb::ssize_t(n)), r(rewards.mutable_data()),
          te(terminated.mutable_data()), tr(truncated.mutable_data()), f(frame.mutable_data()),
          s(score.mutable_data()), b(bricks.mutable_data()), d(second.mutable_data()),
          l(laser.mutable_data()) {}

    void fill(size_t i, const session& g, const stepresult& result) {
        r[i] = static_cast<double>(result.reward);
        te[i] = result.terminated;
        tr[i] = result.truncated;
        f[i] = static_cast<int64_t>(g.frame());
        s[i] = g.score();
        b[i] = g.state().nblocks;
        d[i] = g.state().dopple == 1;
        l[i] = g.state().ms == 1;
    }

    // Gymnasium's vector info: the single form's keys, each an array with its mask, which
    // says every game has it (one read-only array for all of them, made once and kept).
    pyb::dict info(pyb::object& every) const {
        const auto n = frame.shape(0);
        if (!every)
            every = readonlyarray(std::vector<uint8_t>(static_cast<size_t>(n), 1), {n},
                                  pyb::dtype::of<bool>());
        pyb::dict out;
        out["frame"] = frame;
        out["_frame"] = every;
        out["score"] = score;
        out["_score"] = every;
        out["bricks"] = bricks;
        out["_bricks"] = every;
        out["second_ball"] = second;
        out["_second_ball"] = every;
        out["laser"] = laser;
        out["_laser"] = every;
        return out;
    }

    pyb::array_t<double> rewards;
    pyb::array_t<bool> terminated, truncated;
    pyb::array_t<int64_t> frame, score, bricks;
    pyb::array_t<bool> second, laser;

  private:
    double* r;
    bool *te, *tr;
    int64_t *f, *s, *b;
    bool *d, *l;
};

class vectorgame {
  public:
    vectorgame(pyb::handle n, pyb::handle seeds, pyb::handle numthreads, pyb::handle frameskip,
               pyb::handle maxframes, const std::string& obs, pyb::handle threads, bool copy,
               pyb::handle sticky, pyb::handle noopmax, pyb::handle maxsteps,
               pyb::handle walls) {
        const auto count = static_cast<size_t>(
            towhole(n, 1, 65536, "n is the number of games, a whole number from 1 to 65536"));
        const settings how =
            tosettings({frameskip, maxframes, maxsteps, sticky, noopmax, walls});
        const picture kind = topicture(obs);
        const int t = tothreads(numthreads, threads, count);
        std::vector<struct seed> first = toseeds(seeds, count);
        core = std::make_shared<vectorcore>(count, how, kind, copy);
        startall(first, seeds.is_none());
        core->pool = std::make_unique<steppool>(t);
        makeviews();
    }

    pyb::tuple reset(pyb::handle seed, pyb::handle /*options*/) {
        // The seeds are read first: reading them may run Python code, which may close the games.
        const std::vector<struct seed> s = toseeds(seed, core->games.size());
        checkopen();
        finishall();
        startall(s, seed.is_none());
        return pyb::make_tuple(handout(), info());
    }

    pyb::tuple step(pyb::handle actions) {
        // The actions are read first: reading them may run Python code (an __array__), which
        // may close the games or step them.
        checkopen();
        readactions(actions);
        checkopen();
        vectorcore& c = *core;
        // The GIL is let go while the games step: another Python thread must not step them, or
        // touch them, meanwhile.
        c.stepping = true;
        struct done {
            bool& flag;
            ~done() { flag = false; }
        } unmark{c.stepping};
        pyb::object batch;
        uint8_t* out = nullptr;
        if (c.copy) {
            pyb::array_t<uint8_t> fresh =
                freshpicture(c.kind, static_cast<pyb::ssize_t>(c.games.size()));
            out = fresh.mutable_data();
            batch = std::move(fresh);
        } else if (c.kind != picture::indices) {
            out = c.made.data();
        }
        // Each game's picture and figures go from its thread straight into the arrays handed
        // back: the caller touches no game, so nothing of a step is left to one thread.
        batchfigures figures(c.games.size());
        {
            pyb::gil_scoped_release free;
            c.pool->run(c.games.size(), [&c, out, &figures](size_t first, size_t last) {
                for (size_t i = first; i < last; ++i) {
                    session& g = c.games[i];
                    stepresult result;
                    if (g.ended()) {
                        // Gymnasium's next-step autoreset: the step after the end starts a new
                        // game and shows its first screen; the action is not used.
                        if (!g.finish(c.failures[i])) c.failed.store(true);
                        g.reset(c.seeds[i].next());
                    } else {
                        result = g.step(c.acts[i]);
                    }
                    figures.fill(i, g, result);
                    if (out) picturefor(c, i, out);
                }
            });
        }
        c.stale = c.kind != picture::indices && c.copy;
        if (c.failed.exchange(false))
            for (std::string& f : c.failures)
                if (!f.empty()) {
                    const std::string message = std::move(f);
                    for (std::string& other : c.failures) other.clear();
                    PyErr_SetString(PyExc_OSError, message.c_str());
                    throw pyb::error_already_set();
                }
        return pyb::make_tuple(c.copy ? batch : view, figures.rewards, figures.terminated,
                               figures.truncated, figures.info(every));
    }

    size_t numenvs() const { return core->games.size(); }
    int threads() const { return core->pool ? core->pool->threads() : 0; }
    // The view of the last step's pictures: the screens themselves, or the pictures made.
    pyb::object observations() {
        notstepping();
        if (core->stale) {
            makepictures(core->made.data());
            core->stale = false;
        }
        return view;
    }
    pyb::dict state(pyb::handle i) const { return statedict(at(i)); }
    std::string traceline(pyb::handle i) const { return at(i).traceline(); }
    void trace(pyb::handle i, pyb::handle path) {
        const std::string p = topath(path);
        session& g = at(i);
        checkopen();
        savetrace(g, p);
    }
    void screenshot(pyb::handle i, pyb::handle path) const {
        const std::string p = topath(path);
        savescreenshot(at(i), p);
    }
    void record(pyb::handle i, pyb::handle path) const {
        const std::string p = topath(path);
        savedemo(at(i), p);
    }
    // A fresh copy of game i's screen as shown: its colour indices, whatever obs is.
    pyb::array_t<uint8_t> screen(pyb::handle i) const {
        const session& g = at(i);
        pyb::array_t<uint8_t> out = freshpicture(picture::indices);
        std::memcpy(out.mutable_data(), g.shown(), picturebytes(picture::indices));
        return out;
    }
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

    // A close while another thread steps the games would pull them from under it: refused.
    void close() {
        notstepping();
        if (core->closed) return;
        finishall();
        core->pool.reset();
        core->closed = true;
    }
    std::string obsname() const { return picturename(core->kind); }
    const settings& rules() const { return core->games[0].rules(); }

  private:
    // None: one seed drawn for each game (nothing here: startall draws them); an int s: s,
    // s + 1, ... as Gymnasium's vector reset gives them; a sequence: one seed for each game.
    static std::vector<struct seed> toseeds(pyb::handle seed, size_t n) {
        std::vector<struct seed> s;
        if (seed.is_none()) return s;
        if (PyLong_Check(seed.ptr()) || PyIndex_Check(seed.ptr())) {
            const struct seed first = toseed(seed);
            for (size_t i = 0; i < n; ++i) s.push_back(first.plus(i));
            return s;
        }
        if (PyUnicode_Check(seed.ptr()) || PyBytes_Check(seed.ptr()) ||
            !PySequence_Check(seed.ptr()))
            throw pyb::value_error("seeds are None, one whole number, or one per game, not " +
                                   pyb::repr(seed).cast<std::string>());
        const pyb::sequence list = pyb::reinterpret_borrow<pyb::sequence>(seed);
        if (list.size() != n)
            throw pyb::value_error("seeds gives " + std::to_string(list.size()) + " seeds for " +
                                   std::to_string(n) + " games");
        for (size_t i = 0; i < n; ++i) s.push_back(toseed(list[i]));
        return s;
    }

    session& at(pyb::handle index) const {
        const long long n = static_cast<long long>(core->games.size());
        const std::string what = "a game's index is from 0 to " + std::to_string(n - 1);
        const auto i = static_cast<size_t>(towhole(index, 0, n - 1, what.c_str()));
        notstepping();
        return core->games[i];
    }

    // Without seeds, each game's seed is the next of its sequence, drawn from the system at
    // first; with seeds, those, and the sequences and the draws start from them.
    void startall(const std::vector<struct seed>& s, bool drawn) {
        vectorcore& c = *core;
        const size_t n = c.games.size();
        if (drawn) {
            std::random_device entropy;
            for (size_t i = 0; i < n; ++i) {
                if (seeded) {
                    c.games[i].reset(c.seeds[i].next());
                    continue;
                }
                c.seeds[i].restartrandomly();
                c.games[i].reset(c.seeds[i].next(), (uint64_t{entropy()} << 32) | entropy());
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                c.seeds[i].restart(s[i].key);
                c.games[i].reset(s[i].game, s[i].key);
            }
        }
        seeded = true;
        c.stale = c.kind != picture::indices;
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
        if (kindof == 'u') { // read as unsigned: 2**64 - 1 is not -1
            const auto asu64 =
                pyb::array_t<uint64_t, pyb::array::c_style | pyb::array::forcecast>::ensure(a);
            return takeactions(asu64.data());
        }
        const auto as64 =
            pyb::array_t<int64_t, pyb::array::c_style | pyb::array::forcecast>::ensure(a);
        takeactions(as64.data());
    }

    template <class T> void takeactions(const T* v) {
        vectorcore& c = *core;
        for (size_t i = 0; i < c.games.size(); ++i) {
            if (v[i] < 0 || v[i] >= static_cast<T>(actioncount))
                throw pyb::value_error("actions are from 0 to 5: game " + std::to_string(i) +
                                       " was given " + std::to_string(v[i]));
            c.acts[i] = static_cast<action>(v[i]);
        }
    }

    // Game i's picture into its place in a batch: a copy of its screen, or the picture made.
    static void picturefor(vectorcore& c, size_t i, uint8_t* batch) {
        const size_t size = picturebytes(c.kind);
        if (c.kind == picture::indices)
            std::memcpy(batch + i * size, c.games[i].shown(), size);
        else
            c.games[i].makepicture(c.kind, batch + i * size);
    }

    void makepictures(uint8_t* batch) {
        for (size_t i = 0; i < core->games.size(); ++i) picturefor(*core, i, batch);
    }

    // What reset() hands out: a fresh batch, or the view.
    pyb::object handout() {
        if (!core->copy) return observations();
        pyb::array_t<uint8_t> fresh =
            freshpicture(core->kind, static_cast<pyb::ssize_t>(core->games.size()));
        makepictures(fresh.mutable_data());
        return fresh;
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

    pyb::dict info() {
        const vectorcore& c = *core;
        batchfigures figures(c.games.size());
        for (size_t i = 0; i < c.games.size(); ++i) figures.fill(i, c.games[i], stepresult{});
        return figures.info(every);
    }

    void notstepping() const {
        if (core->stepping) throw std::runtime_error("another thread is stepping these games");
    }

    void checkopen() const {
        if (core->closed) throw std::runtime_error("the games are closed");
        notstepping();
    }

    std::shared_ptr<vectorcore> core;
    pyb::object view;
    pyb::object every; // the info's masks: every game has every key
    bool seeded = false;
};

} // namespace

void addvectorgame(pyb::module_& m) {
    pyb::class_<vectorgame>(m, "VectorGame",
                            R"(n games stepped together, with Gymnasium's vector API.

VectorGame(n, seeds=None, num_threads=None, frameskip=1, max_frames=0, obs="indices", *,
           threads=None, copy=True, repeat_action_probability=0.0, noop_max=0, max_steps=0, walls=0)

seeds: None (drawn), one whole number s (the games get s, s + 1, ...), or one per game; any
whole number from 0 up, as for Game. num_threads (also called threads): how many threads step
the games, the caller's included (None: one for each core the process may run on,
len(os.sched_getaffinity(0)), at most n). Each step returns a
fresh batch array of every game's picture, made by the threads; copy=False returns instead
the read-only view that the obs property always gives (with obs="indices" the games' own
screens), valid until the next step, reset or close. The other settings are Game's, for
every game.

A game that ends (truncated, or terminated) is started anew by the next step, whose action
for it is not used and whose picture is its new game's first (Gymnasium's next-step
autoreset); its seed is the next of the seeds following the game's last, and its draws go on.)")
        .def(pyb::init<pyb::handle, pyb::handle, pyb::handle, pyb::handle, pyb::handle,
                       const std::string&, pyb::handle, bool, pyb::handle, pyb::handle, pyb::handle,
                       pyb::handle>(),
             pyb::arg("n"), pyb::arg("seeds") = pyb::none(), pyb::arg("num_threads") = pyb::none(),
             pyb::arg("frameskip") = 1, pyb::arg("max_frames") = 0, pyb::arg("obs") = "indices",
             pyb::kw_only(), pyb::arg("threads") = pyb::none(), pyb::arg("copy") = true, pyb::arg("repeat_action_probability") = 0.0,
             pyb::arg("noop_max") = 0, pyb::arg("max_steps") = 0, pyb::arg("walls") = 0)
        .def("reset", &vectorgame::reset, pyb::arg("seed") = pyb::none(),
             pyb::arg("options") = pyb::none(), "New games for all: (observations, info).")
        .def("step", &vectorgame::step, pyb::arg("actions"),
             "Steps every game: (observations, rewards, terminated, truncated, info).")
        .def("keys", &vectorgame::keys, pyb::arg("index"), pyb::arg("codes"),
             "Types raw key codes into game index's keyboard.")
        .def("state", &vectorgame::state, pyb::arg("index"), "Game index's record, as a dict.")
        .def("screen", &vectorgame::screen, pyb::arg("index"),
             "A fresh copy of game index's screen as shown: (480, 640) colour indices.")
        .def("trace_line", &vectorgame::traceline, pyb::arg("index"),
             "The native --trace line of game index's newest frame that has ended.")
        .def("trace", &vectorgame::trace, pyb::arg("index"), pyb::arg("path"),
             "Writes game index's native --trace from now on into path, put in place when that "
             "game ends, at reset() or at close().")
        .def("screenshot", &vectorgame::screenshot, pyb::arg("index"), pyb::arg("path"),
             "Writes game index's screen as the native --screenshot writes it.")
        .def("record", &vectorgame::record, pyb::arg("index"), pyb::arg("path"),
             "Writes the demo of game index so far.")
        .def("close", &vectorgame::close,
             "Ends the games (their last frames played whole, traces put in place) and the "
             "threads; refused while another thread steps them.")
        .def("__enter__", [](pyb::object self) { return self; })
        .def("__exit__", [](vectorgame& g, pyb::args) { g.close(); })
        .def("__len__", &vectorgame::numenvs)
        .def_property_readonly("num_envs", &vectorgame::numenvs)
        .def_property_readonly("num_threads", &vectorgame::threads)
        .def_property_readonly("threads", &vectorgame::threads, "num_threads' older name.")
        .def_property_readonly("obs", &vectorgame::observations,
                               "The last batch of pictures as a read-only view, valid until the "
                               "next step, reset or close.")
        .def_property_readonly("seeds", &vectorgame::seeds, "The seed of each game in play.")
        .def_property_readonly("frameskip", [](const vectorgame& g) { return g.rules().frameskip; })
        .def_property_readonly("max_frames", [](const vectorgame& g) { return g.rules().maxframes; })
        .def_property_readonly("max_steps", [](const vectorgame& g) { return g.rules().maxsteps; })
        .def_property_readonly("repeat_action_probability",
                               [](const vectorgame& g) { return g.rules().sticky; })
        .def_property_readonly("noop_max", [](const vectorgame& g) { return g.rules().noopmax; })
        .def_property_readonly("walls", [](const vectorgame& g) { return g.rules().walls; })
        .def_property_readonly("obs_type", &vectorgame::obsname);
}

} // namespace pw::py
