// SPDX-License-Identifier: MIT
// pixelwall.VectorGame: n games stepped together by C++ threads, with Gymnasium's vector API.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "arguments.h"
#include "asyncpool.h"
#include "classes.h"
#include "session.h"
#include "sessionarray.h"
#include "shared.h"
#include "steppool.h"

namespace pw::py {

namespace {

// Whole numbers of any kind as T, copied when they are not already (named once: clang-formats
// of different ages break the template's arguments otherwise).
template <class T> using forced = pyb::array_t<T, pyb::array::c_style | pyb::array::forcecast>;

// The games marked as being stepped for as long as it lives: the GIL is let go meanwhile, and
// another Python thread that calls in must find them busy rather than touch them.
struct steppingmark {
    bool& flag;
    explicit steppingmark(bool& f) : flag(f) { flag = true; }
    ~steppingmark() { flag = false; }
    steppingmark(const steppingmark&) = delete;
    steppingmark& operator=(const steppingmark&) = delete;
};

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
    // The asynchronous form, when a batch size below n is asked for: its threads, each game's
    // state in it, and what its last step gave, kept apart from its neighbours' by a cache line.
    std::unique_ptr<asyncpool> async;
    struct alignas(64) outcome {
        stepresult result;
    };
    std::vector<outcome> outcomes;
    std::vector<uint8_t> inflight;  // sent and not yet received
    std::vector<uint8_t> fresh;     // started by async_reset: its first picture is its outcome
    std::vector<uint8_t> lost;      // in flight at a fork: its state is the parent's, half done
    std::vector<int32_t> lastbatch; // the games of the last recv()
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

// One game's step, on whichever thread: Gymnasium's next-step autoreset starts a new game in
// the step after the end, which shows its first screen and does not use the action.
stepresult stepgame(vectorcore& c, size_t i) {
    session& g = c.games[i];
    if (!g.ended()) return g.step(c.acts[i]);
    if (!g.finish(c.failures[i])) c.failed.store(true);
    g.reset(c.seeds[i].next());
    return stepresult{};
}

// Where a batch's figures go, one element a game in each array: the arrays handed to Python,
// or a block of the asynchronous form. The thread that stepped a game fills its elements.
struct figureplaces {
    double* reward;
    bool *terminated, *truncated;
    int64_t *frame, *score, *bricks;
    bool *second, *laser;

    void fill(size_t i, const session& g, const stepresult& result) const {
        reward[i] = static_cast<double>(result.reward);
        terminated[i] = result.terminated;
        truncated[i] = result.truncated;
        frame[i] = static_cast<int64_t>(g.frame());
        score[i] = g.score();
        bricks[i] = g.state().nblocks;
        second[i] = g.state().dopple == 1;
        laser[i] = g.state().ms == 1;
    }
};

// Gymnasium's vector info: the single form's keys, each an array with its mask.
pyb::dict infodict(const pyb::object& frame, const pyb::object& score, const pyb::object& bricks,
                   const pyb::object& second, const pyb::object& laser, const pyb::object& mask) {
    pyb::dict out;
    out["frame"] = frame;
    out["_frame"] = mask;
    out["score"] = score;
    out["_score"] = mask;
    out["bricks"] = bricks;
    out["_bricks"] = mask;
    out["second_ball"] = second;
    out["_second_ball"] = mask;
    out["laser"] = laser;
    out["_laser"] = mask;
    return out;
}

// Where a batch of the asynchronous form keeps what it hands back: its block holds the arrays
// of recv(), one after the other, and becomes their memory.
struct blocklayout {
    size_t n, picture; // games in a batch, bytes of a picture
    size_t frame() const { return 8 * n; }
    size_t score() const { return 16 * n; }
    size_t bricks() const { return 24 * n; }
    size_t envid() const { return 32 * n; }
    size_t terminated() const { return 36 * n; }
    size_t truncated() const { return 37 * n; }
    size_t second() const { return 38 * n; }
    size_t laser() const { return 39 * n; }
    size_t pictures() const { return (40 * n + 63) / 64 * 64; }
    size_t bytes() const { return pictures() + n * picture; }
    // A block is a fresh array of bytes (its elements' objects made as they are written), and
    // every offset above is a multiple of its element's size.
    template <class T> T* in(uint8_t* block, size_t offset) const {
        return reinterpret_cast<T*>(block + offset);
    }
    figureplaces places(uint8_t* block) const {
        return {
            in<double>(block, 0),         in<bool>(block, terminated()),
            in<bool>(block, truncated()), in<int64_t>(block, frame()),
            in<int64_t>(block, score()),  in<int64_t>(block, bricks()),
            in<bool>(block, second()),    in<bool>(block, laser()),
        };
    }
};

// Game i's outcome into its place in a batch's block, on the thread that stepped it.
void placeoutcome(vectorcore& c, const blocklayout& at, uint32_t i, uint8_t* block, size_t k) {
    const session& g = c.games[i];
    at.places(block).fill(k, g, c.outcomes[i].result);
    at.in<int32_t>(block, at.envid())[k] = static_cast<int32_t>(i);
    g.makepicture(c.kind, block + at.pictures() + k * at.picture);
}

// What a step gives back besides the pictures, as the arrays handed to Python, which the
// threads fill in place, each game its own elements.
struct batchfigures {
    explicit batchfigures(size_t n)
        : rewards(pyb::ssize_t(n)), terminated(pyb::ssize_t(n)), truncated(pyb::ssize_t(n)),
          frame(pyb::ssize_t(n)), score(pyb::ssize_t(n)), bricks(pyb::ssize_t(n)),
          second(pyb::ssize_t(n)), laser(pyb::ssize_t(n)) {
        places.reward = rewards.mutable_data();
        places.terminated = terminated.mutable_data();
        places.truncated = truncated.mutable_data();
        places.frame = frame.mutable_data();
        places.score = score.mutable_data();
        places.bricks = bricks.mutable_data();
        places.second = second.mutable_data();
        places.laser = laser.mutable_data();
    }

    void fill(size_t i, const session& g, const stepresult& result) { places.fill(i, g, result); }

    // The info, each array's mask saying every game has it (one read-only array for all of
    // them, made once and kept).
    pyb::dict info(pyb::object& every) const {
        const auto n = frame.shape(0);
        if (!every)
            every = readonlyarray(std::vector<uint8_t>(static_cast<size_t>(n), 1), {n},
                                  pyb::dtype::of<bool>());
        return infodict(frame, score, bricks, second, laser, every);
    }

    pyb::array_t<double> rewards;
    pyb::array_t<bool> terminated, truncated;
    pyb::array_t<int64_t> frame, score, bricks;
    pyb::array_t<bool> second, laser;

  private:
    figureplaces places{};
};

class vectorgame {
  public:
    vectorgame(pyb::handle n, pyb::handle seeds, pyb::handle numthreads, pyb::handle frameskip,
               pyb::handle maxframes, const std::string& obs, pyb::handle threads, bool copy,
               pyb::handle sticky, pyb::handle noopmax, pyb::handle maxsteps, pyb::handle walls,
               pyb::handle batchsize) {
        const auto count = static_cast<size_t>(
            towhole(n, 1, 65536, "n is the number of games, a whole number from 1 to 65536"));
        const settings how = tosettings({frameskip, maxframes, maxsteps, sticky, noopmax, walls});
        const picture kind = topicture(obs);
        const int t = tothreads(numthreads, threads, count);
        std::vector<struct seed> first = toseeds(seeds, count);
        core = std::make_shared<vectorcore>(count, how, kind, copy);
        const size_t batch = batchsize.is_none()
                                 ? count
                                 : static_cast<size_t>(towhole(
                                       batchsize, 1, static_cast<long long>(count),
                                       "batch_size is a whole number from 1 to n (or None)"));
        if (batch < count)
            startasync(t, batch);
        else
            core->pool = std::make_unique<steppool>(t);
        startall(first, seeds.is_none());
        makeviews();
    }

    pyb::tuple reset(pyb::handle seed, pyb::handle /*options*/) {
        // The seeds are read first: reading them may run Python code, which may close the games.
        const std::vector<struct seed> s = toseeds(seed, core->games.size());
        checkopen();
        drainall();
        syncready = syncsent = false;
        finishall();
        startall(s, seed.is_none());
        return pyb::make_tuple(handout(), info());
    }

    pyb::tuple step(pyb::handle actions, pyb::handle envid) {
        if (core->async) {
            send(actions, envid);
            return recv();
        }
        takeallactions(actions, envid);
        return stepnow();
    }

    // ---- EnvPool's asynchronous form. Without a batch size below n these work on the
    // synchronous form: a send of every game, and a recv that steps them all.

    void asyncreset() {
        checkopen();
        drainall();
        finishall();
        startall({}, true);
        vectorcore& c = *core;
        if (!c.async) {
            syncready = true;
            syncsent = false;
            return;
        }
        std::vector<uint32_t> all(c.games.size());
        for (uint32_t i = 0; i < all.size(); ++i) {
            all[i] = i;
            c.fresh[i] = c.inflight[i] = 1;
        }
        c.async->send(all.data(), all.size());
    }

    void send(pyb::handle actions, pyb::handle envid) {
        vectorcore& c = *core;
        if (!c.async) {
            takeallactions(actions, envid);
            syncsent = true;
            syncready = false;
            return;
        }
        std::vector<uint32_t> ids;
        if (!envid.is_none())
            ids = toids(envid);
        else
            ids.assign(c.lastbatch.begin(), c.lastbatch.end());
        if (ids.empty())
            throw std::runtime_error("send() needs env_id: no batch has been received yet");
        // The actions are read before the games are looked at (reading may run Python code).
        std::vector<action> given = actionsfor(actions, ids.size());
        checkopen();
        recoverfork();
        std::vector<uint8_t> seen(c.games.size(), 0);
        for (const uint32_t i : ids) {
            if (c.inflight[i])
                throw pyb::value_error("game " + std::to_string(i) +
                                       " is in flight: recv() it before sending it again");
            if (seen[i]++)
                throw pyb::value_error("env_id names game " + std::to_string(i) + " twice");
        }
        for (size_t k = 0; k < ids.size(); ++k) {
            const uint32_t i = ids[k];
            if (c.lost[i]) { // in flight at a fork: started anew, its first picture its outcome
                c.lost[i] = 0;
                c.games[i].reset(c.seeds[i].next());
                c.fresh[i] = 1;
            }
            c.acts[i] = given[k];
            c.inflight[i] = 1;
        }
        c.async->send(ids.data(), ids.size());
    }

    pyb::tuple recv() {
        checkopen();
        vectorcore& c = *core;
        const auto n = static_cast<pyb::ssize_t>(c.games.size());
        if (!c.async) {
            if (!syncready && !syncsent)
                throw std::runtime_error("recv() needs a send() or an async_reset() first");
            pyb::tuple out;
            if (syncsent) {
                syncsent = false;
                out = stepnow();
            } else {
                syncready = false;
                const batchfigures f = startfigures();
                out =
                    pyb::make_tuple(handout(), f.rewards, f.terminated, f.truncated, f.info(every));
            }
            pyb::array_t<int32_t> ids(n);
            for (pyb::ssize_t i = 0; i < n; ++i) ids.mutable_data()[i] = static_cast<int32_t>(i);
            pyb::dict d = out[4].cast<pyb::dict>();
            d["env_id"] = ids;
            d["_env_id"] = every;
            return out;
        }
        recoverfork();
        const size_t batch = c.async->batch();
        if (c.async->pending() < batch)
            throw std::runtime_error("recv() waits for a batch of " + std::to_string(batch) +
                                     " games, and only " + std::to_string(c.async->pending()) +
                                     " are in flight: send() more first");
        std::unique_ptr<uint8_t[]> block;
        {
            const steppingmark marked(c.stepping);
            pyb::gil_scoped_release free;
            block = c.async->recv();
        }
        const blocklayout at{batch, picturebytes(c.kind)};
        uint8_t* raw = block.release();
        pyb::capsule owner(raw, [](void* p) { delete[] static_cast<uint8_t*>(p); });
        const auto b = static_cast<pyb::ssize_t>(batch);
        const auto array = [&](auto type, size_t offset) {
            using T = decltype(type);
            return pyb::array_t<T>({b}, reinterpret_cast<T*>(raw + offset), owner);
        };
        pyb::array_t<int32_t> ids = array(int32_t{}, at.envid());
        c.lastbatch.assign(ids.data(), ids.data() + b);
        for (const int32_t i : c.lastbatch) c.inflight[size_t(i)] = c.fresh[size_t(i)] = 0;
        raisefailures(&c.lastbatch);
        std::vector<pyb::ssize_t> shape = pictureshape(c.kind);
        shape.insert(shape.begin(), b);
        pyb::array_t<uint8_t> pictures(shape, raw + at.pictures(), owner);
        if (!batchmask)
            batchmask = readonlyarray(std::vector<uint8_t>(batch, 1), {b}, pyb::dtype::of<bool>());
        pyb::dict d = infodict(array(int64_t{}, at.frame()), array(int64_t{}, at.score()),
                               array(int64_t{}, at.bricks()), array(bool{}, at.second()),
                               array(bool{}, at.laser()), batchmask);
        d["env_id"] = ids;
        d["_env_id"] = batchmask;
        return pyb::make_tuple(pictures, array(double{}, 0), array(bool{}, at.terminated()),
                               array(bool{}, at.truncated()), d);
    }

    size_t batchsize() const { return core->async ? core->async->batch() : core->games.size(); }

  private:
    pyb::tuple stepnow() {
        vectorcore& c = *core;
        // The GIL is let go while the games step: another Python thread must not step them, or
        // touch them, meanwhile.
        const steppingmark marked(c.stepping);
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
                    figures.fill(i, c.games[i], stepgame(c, i));
                    if (out) picturefor(c, i, out);
                }
            });
        }
        c.stale = c.kind != picture::indices && c.copy;
        raisefailures();
        return pyb::make_tuple(c.copy ? batch : view, figures.rewards, figures.terminated,
                               figures.truncated, figures.info(every));
    }

  public:
    size_t numenvs() const { return core->games.size(); }
    int threads() const {
        return core->pool ? core->pool->threads() : core->async ? core->async->threads() : 0;
    }
    // The view of the last step's pictures: the screens themselves, or the pictures made.
    pyb::object observations() {
        noneinflight();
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
        noneinflight();
        std::vector<uint16_t> s;
        for (const session& g : core->games) s.push_back(g.seed());
        return s;
    }

    // A close while another thread steps the games waits for that step to end: the games are
    // not pulled from under it, and its traces are whole. Steps asked for meanwhile are refused.
    void close() {
        if (core->closed) return;
        core->closed = true;
        while (core->stepping) { // set and cleared with the GIL held, as read here
            pyb::gil_scoped_release free;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        drainall();
        core->pool.reset();
        core->async.reset();
        finishall();
    }
    std::string obsname() const { return picturename(core->kind); }
    const settings& rules() const { return core->games[0].rules(); }

  private:
    // None: one seed drawn for each game (nothing here: startall draws them); an int s: s,
    // s + 1, ... as Gymnasium's vector reset gives them; a sequence: one seed for each game.
    static std::vector<struct seed> toseeds(pyb::handle seed, size_t n) {
        std::vector<struct seed> s;
        if (seed.is_none()) return s;
        if (islonewhole(seed)) {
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
        if (core->async && core->inflight[i])
            throw std::runtime_error("game " + std::to_string(i) +
                                     " is in flight: recv() it first");
        return core->games[i];
    }

    // Without seeds, each game's seed is the next of its sequence, drawn from the system at
    // first; with seeds, those, and the sequences and the draws start from them.
    void startall(const std::vector<struct seed>& s, bool drawn) {
        vectorcore& c = *core;
        const size_t n = c.games.size();
        // The seeds are drawn here, in order; the games start on the threads.
        struct start {
            uint16_t game;
            uint64_t key;
            bool keyed; // the draws start from key, or go on
        };
        std::vector<start> plan(n);
        if (drawn) {
            std::random_device entropy;
            for (size_t i = 0; i < n; ++i) {
                if (seeded) {
                    plan[i] = {c.seeds[i].next(), 0, false};
                    continue;
                }
                c.seeds[i].restartrandomly();
                const uint16_t game = c.seeds[i].next();
                plan[i] = {game, (uint64_t{entropy()} << 32) | entropy(), true};
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                c.seeds[i].restart(s[i].key);
                plan[i] = {s[i].game, s[i].key, true};
            }
        }
        const auto startsome = [&c, &plan](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                if (plan[i].keyed)
                    c.games[i].reset(plan[i].game, plan[i].key);
                else
                    c.games[i].reset(plan[i].game);
        };
        onthreads(startsome);
        seeded = true;
        c.stale = c.kind != picture::indices;
    }

    void finishall() {
        for (size_t i = 0; i < core->games.size(); ++i) {
            if (!core->lost.empty() && core->lost[i]) continue; // half stepped by a parent
            std::string error;
            if (!core->games[i].finish(error)) {
                PyErr_SetString(PyExc_OSError, error.c_str());
                throw pyb::error_already_set();
            }
        }
    }

    // n actions into out: any whole-number array of shape (n,).
    static void readactions(pyb::handle actions, size_t n, action* out) {
        // The common case, an int64 array of the right shape, read as it is.
        using int64s = pyb::array_t<int64_t, pyb::array::c_style>;
        if (pyb::isinstance<int64s>(actions)) {
            const auto a = pyb::reinterpret_borrow<int64s>(actions);
            if (a.ndim() == 1 && static_cast<size_t>(a.shape(0)) == n)
                return takeactions(a.data(), n, out);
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
            const auto asu64 = forced<uint64_t>::ensure(a);
            return takeactions(asu64.data(), n, out);
        }
        const auto as64 = forced<int64_t>::ensure(a);
        takeactions(as64.data(), n, out);
    }
    void readactions(pyb::handle actions, size_t n) { readactions(actions, n, core->acts.data()); }
    static std::vector<action> actionsfor(pyb::handle actions, size_t n) {
        std::vector<action> out(n);
        readactions(actions, n, out.data());
        return out;
    }

    template <class T> static void takeactions(const T* v, size_t n, action* out) {
        for (size_t i = 0; i < n; ++i) {
            if (v[i] < 0 || v[i] >= static_cast<T>(actioncount))
                throw pyb::value_error("actions are from 0 to 5: game " + std::to_string(i) +
                                       " was given " + std::to_string(v[i]));
            out[i] = static_cast<action>(v[i]);
        }
    }

    // The synchronous form's actions, one for every game: in their order, or each for its game
    // of env_id, which names each once. They are read first: reading them may run Python code
    // (an __array__), which may close the games or step them.
    void takeallactions(pyb::handle actions, pyb::handle envid) {
        checkopen();
        if (envid.is_none()) {
            readactions(actions, core->games.size());
        } else {
            const std::vector<uint32_t> ids = toids(envid);
            sameasall(ids);
            const std::vector<action> given = actionsfor(actions, ids.size());
            checkopen();
            for (size_t k = 0; k < ids.size(); ++k) core->acts[ids[k]] = given[k];
        }
        checkopen();
    }

    // Game ids, as send's env_id: a whole number or a sequence of them, each from 0 to n - 1.
    std::vector<uint32_t> toids(pyb::handle envid) const {
        const auto n = static_cast<long long>(core->games.size());
        const std::string what = "env_id holds game indices from 0 to " + std::to_string(n - 1);
        std::vector<uint32_t> ids;
        if (islonewhole(envid)) {
            ids.push_back(static_cast<uint32_t>(towhole(envid, 0, n - 1, what.c_str())));
            return ids;
        }
        const pyb::array a = pyb::array::ensure(envid);
        if (!a || a.ndim() != 1) {
            PyErr_Clear();
            throw pyb::value_error(what + ", in an array of one dimension");
        }
        // The common case, the signed whole numbers of recv()'s env_id, read in place: a
        // batch's send then costs a few microseconds, not one Python number a game.
        if (a.dtype().kind() == 'i') {
            const auto whole = forced<int64_t>::ensure(a);
            const int64_t* v = whole.data();
            ids.resize(static_cast<size_t>(whole.size()));
            for (size_t k = 0; k < ids.size(); ++k) {
                if (v[k] < 0 || v[k] >= n)
                    throw pyb::value_error(what + ", not " + std::to_string(v[k]));
                ids[k] = static_cast<uint32_t>(v[k]);
            }
            return ids;
        }
        const pyb::sequence list = a.attr("tolist")();
        for (const pyb::handle i : list)
            ids.push_back(static_cast<uint32_t>(towhole(i, 0, n - 1, what.c_str())));
        return ids;
    }

    // The synchronous form steps every game at once: env_id, if given, names each once.
    void sameasall(const std::vector<uint32_t>& ids) const {
        std::vector<uint8_t> seen(core->games.size(), 0);
        for (const uint32_t i : ids) seen[i] = 1;
        if (ids.size() != seen.size() || std::find(seen.begin(), seen.end(), 0) != seen.end())
            throw pyb::value_error("without a batch_size below n, every game is stepped at once: "
                                   "env_id names each game once, or is None");
    }

    // The first trace that could not be put in place at an autoreset, of these games (or of
    // all), as OSError.
    void raisefailures(const std::vector<int32_t>* ids = nullptr) {
        vectorcore& c = *core;
        if (!c.failed.load()) return;
        std::string message;
        const auto take = [&](size_t i) {
            if (message.empty()) message = std::move(c.failures[i]);
            c.failures[i].clear();
        };
        if (ids)
            for (const int32_t i : *ids) take(size_t(i));
        else
            for (size_t i = 0; i < c.failures.size(); ++i) take(i);
        if (message.empty()) return;
        if (!ids) c.failed.store(false);
        PyErr_SetString(PyExc_OSError, message.c_str());
        throw pyb::error_already_set();
    }

    void startasync(int threads, size_t batch) {
        vectorcore& c = *core;
        const size_t n = c.games.size();
        c.outcomes.resize(n);
        c.inflight.assign(n, 0);
        c.fresh.assign(n, 0);
        c.lost.assign(n, 0);
        const blocklayout at{batch, picturebytes(c.kind)};
        vectorcore* raw = &c;
        c.async = std::make_unique<asyncpool>(
            threads, n, batch, at.bytes(),
            [raw](uint32_t i) {
                raw->outcomes[i].result = raw->fresh[i] ? stepresult{} : stepgame(*raw, i);
            },
            [raw, at](uint32_t i, uint8_t* block, size_t k) {
                placeoutcome(*raw, at, i, block, k);
            });
    }

    // Waits for the games in flight and drops what they gave: no game is in flight after.
    void drainall() {
        vectorcore& c = *core;
        if (!c.async) return;
        recoverfork();
        {
            const steppingmark marked(c.stepping);
            pyb::gil_scoped_release free;
            c.async->drain();
        }
        std::fill(c.inflight.begin(), c.inflight.end(), 0);
        std::fill(c.fresh.begin(), c.fresh.end(), 0);
        c.lastbatch.clear();
    }

    // In a forked child the games in flight at the fork were half stepped by the parent's
    // threads: they are not finished, and start anew when next sent.
    void recoverfork() {
        vectorcore& c = *core;
        if (!c.async || !c.async->afterfork()) return;
        for (size_t i = 0; i < c.games.size(); ++i)
            if (c.inflight[i]) {
                c.inflight[i] = c.fresh[i] = 0;
                c.lost[i] = 1;
            }
        c.lastbatch.clear();
    }

    // Game i's picture into its place in a batch: a copy of its screen, or the picture made.
    static void picturefor(vectorcore& c, size_t i, uint8_t* batch) {
        c.games[i].makepicture(c.kind, batch + i * picturebytes(c.kind));
    }

    // Every game's picture, on the threads where there are some (a grey picture of 1,024 games
    // is some 60 ms of one thread).
    void makepictures(uint8_t* batch) {
        vectorcore& c = *core;
        const auto some = [&c, batch](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) picturefor(c, i, batch);
        };
        onthreads(some);
    }

    // Runs work over every game on the step pool without the GIL, the games marked as being
    // stepped meanwhile (another Python thread may not touch them); on this thread alone
    // where there is no pool.
    void onthreads(const std::function<void(size_t, size_t)>& work) {
        vectorcore& c = *core;
        if (!c.pool) return work(0, c.games.size());
        const steppingmark marked(c.stepping);
        pyb::gil_scoped_release free;
        c.pool->run(c.games.size(), work);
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
        // The array holds the capsule and the capsule holds a share of the core, so pictures kept
        // in Python stay readable after the VectorGame itself is gone.
        auto* keep = new std::shared_ptr<vectorcore>(core);
        pyb::capsule owner(keep,
                           [](void* p) { delete static_cast<std::shared_ptr<vectorcore>*>(p); });
        const auto n = static_cast<pyb::ssize_t>(c.games.size());
        std::vector<pyb::ssize_t> shape = pictureshape(c.kind);
        std::vector<pyb::ssize_t> strides(shape.size());
        pyb::ssize_t stride = 1;
        // Row-major strides in bytes, from the last axis back. For a 480 by 640 screen they are
        // 640 and 1, and stride ends as 307200, the size of one picture. The batch axis is put in
        // front only after that.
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
        // The distance covers a whole game, not just its screen. With one game there is nothing to
        // measure, and the stride of an axis of length 1 moves nothing, so the picture's size will
        // do.
        const pyb::ssize_t apart = n > 1 ? c.games[1].shown() - first : stride;
        // An array has just one stride for its batch axis, so every screen must lie exactly on it;
        // otherwise the view would show other memory of the games as pixels.
        for (pyb::ssize_t i = 1; i < n; ++i)
            if (c.games[static_cast<size_t>(i)].shown() != first + i * apart)
                throw std::logic_error("the games' screens are not evenly spaced");
        strides.insert(strides.begin(), apart);
        view = readonlyview(const_cast<uint8_t*>(first), shape, strides, owner);
    }

    pyb::dict info() { return startfigures().info(every); }

    // The figures of the games as they are, before a step: no reward, no end.
    batchfigures startfigures() const {
        const vectorcore& c = *core;
        batchfigures figures(c.games.size());
        for (size_t i = 0; i < c.games.size(); ++i) figures.fill(i, c.games[i], stepresult{});
        return figures;
    }

    void notstepping() const {
        if (core->stepping) throw std::runtime_error("another thread is stepping these games");
    }

    // What reads every game: not while the asynchronous form has some of them in flight.
    void noneinflight() const {
        notstepping();
        if (core->async && core->async->pending() != 0)
            throw std::runtime_error("games are in flight: recv() them first (or reset())");
    }

    void checkopen() const {
        if (core->closed) throw std::runtime_error("the games are closed");
        notstepping();
    }

    std::shared_ptr<vectorcore> core;
    pyb::object view;
    pyb::object every;      // the info's masks: every game has every key
    pyb::object batchmask;  // the same for a batch of the asynchronous form
    bool syncready = false; // the synchronous form's async_reset: recv() gives its pictures
    bool syncsent = false;  // the synchronous form's send: recv() steps every game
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
                       pyb::handle, pyb::handle>(),
             pyb::arg("n"), pyb::arg("seeds") = pyb::none(), pyb::arg("num_threads") = pyb::none(),
             pyb::arg("frameskip") = 1, pyb::arg("max_frames") = 0, pyb::arg("obs") = "indices",
             pyb::kw_only(), pyb::arg("threads") = pyb::none(), pyb::arg("copy") = true,
             pyb::arg("repeat_action_probability") = 0.0, pyb::arg("noop_max") = 0,
             pyb::arg("max_steps") = 0, pyb::arg("walls") = 0, pyb::arg("batch_size") = pyb::none())
        .def("reset", &vectorgame::reset, pyb::arg("seed") = pyb::none(),
             pyb::arg("options") = pyb::none(), "New games for all: (observations, info).")
        .def("async_reset", &vectorgame::asyncreset,
             "Starts new games for all, as reset() does, and sends them: the first recv() gives "
             "the first batch of their first pictures.")
        .def("send", &vectorgame::send, pyb::arg("actions"), pyb::arg("env_id") = pyb::none(),
             "Sends actions to the games env_id (None: those of the last recv()), none of which "
             "may be in flight; returns at once while the threads step them.")
        .def("recv", &vectorgame::recv,
             "Waits for the batch_size games that finish first: (observations, rewards, "
             "terminated, truncated, info), info['env_id'] naming the games.")
        .def_property_readonly("batch_size", &vectorgame::batchsize)
        .def("step", &vectorgame::step, pyb::arg("actions"), pyb::arg("env_id") = pyb::none(),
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
        .def_property_readonly("max_frames",
                               [](const vectorgame& g) { return g.rules().maxframes; })
        .def_property_readonly("max_steps", [](const vectorgame& g) { return g.rules().maxsteps; })
        .def_property_readonly("repeat_action_probability",
                               [](const vectorgame& g) { return g.rules().sticky; })
        .def_property_readonly("noop_max", [](const vectorgame& g) { return g.rules().noopmax; })
        .def_property_readonly("walls", [](const vectorgame& g) { return g.rules().walls; })
        .def_property_readonly("obs_type", &vectorgame::obsname);
}

} // namespace pw::py
