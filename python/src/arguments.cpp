// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <random>

#include "platform/screen.h"

namespace pw::py {

namespace {

// Uses Python's own repr, so a str shows with its quotes and an error tells '5' from 5.
std::string shown(pyb::handle value) {
    return pyb::repr(value).cast<std::string>();
}

// A Python whole number that is not a bool (True is an int in Python, but never a seed or an
// action), as a new reference, or null.
pyb::object wholenumber(pyb::handle value) {
    if (PyBool_Check(value.ptr())) return {};
    // Goes through __index__, so a NumPy integer passes but a float such as 3.0 does not; the
    // error Python sets is cleared, since callers take the null result and raise their own
    // ValueError.
    PyObject* index = PyNumber_Index(value.ptr());
    if (!index) {
        PyErr_Clear();
        return {};
    }
    return pyb::reinterpret_steal<pyb::object>(index);
}

// A whole number from 0 to 2**64 - 1, or ValueError: "what, not VALUE".
uint64_t unsigned64(pyb::handle value, const char* what) {
    const pyb::object n = wholenumber(value);
    if (n) {
        const unsigned long long v = PyLong_AsUnsignedLongLong(n.ptr());
        // The all-ones value is both the C API's error mark and the valid 2**64 - 1, so only a
        // pending Python error tells them apart: 2**64 - 1 is returned, while -1 and 2**64 are
        // refused.
        if (!(v == static_cast<unsigned long long>(-1) && PyErr_Occurred())) return v;
        PyErr_Clear();
    }
    throw pyb::value_error(std::string(what) + ", not " + shown(value));
}

} // namespace

// Both ends are allowed, and a value too big for long long gets the same ValueError as one just
// outside lo to hi.
long long towhole(pyb::handle value, long long lo, long long hi, const char* what) {
    const pyb::object n = wholenumber(value);
    if (n) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
        // An overflow is reported through the flag without a Python exception, while -1 with an
        // exception pending is a failed conversion; a plain -1 goes on to the range check.
        if (overflow == 0 && !(v == -1 && PyErr_Occurred()) && v >= lo && v <= hi) return v;
        PyErr_Clear();
    }
    throw pyb::value_error(std::string(what) + ", not " + shown(value));
}

// True counts as a whole number here, as bool derives from int; it is wholenumber that refuses it.
bool islonewhole(pyb::handle value) {
    return PyLong_Check(value.ptr()) ||
           (PyIndex_Check(value.ptr()) && !PySequence_Check(value.ptr()));
}

seed toseed(pyb::handle value) {
    const char* what = "a seed is a whole number from 0 up (or None)";
    const pyb::object n = wholenumber(value);
    // The comparison gives 1 for a negative number and -1 when it fails itself, so testing against
    // 0 refuses both.
    if (!n || PyObject_RichCompareBool(n.ptr(), pyb::int_(0).ptr(), Py_LT) != 0) {
        PyErr_Clear();
        throw pyb::value_error(std::string(what) + ", not " + shown(value));
    }
    // The mask call reduces modulo 2**64 instead of raising: 65537 gives game 1 and key 65537, and
    // 2**64 + 5 gives 5 for both.
    const uint64_t low = PyLong_AsUnsignedLongLongMask(n.ptr());
    return {static_cast<uint16_t>(low & 0xffffu), low};
}

action toaction(pyb::handle value) {
    // The common case first: a small int or an Action.
    if (PyLong_CheckExact(value.ptr())) {
        // An int too big for long comes back as -1 with an exception set; that is cleared so that
        // towhole below can raise the ValueError with the list of actions.
        const long v = PyLong_AsLong(value.ptr());
        if (v >= 0 && v < actioncount) return static_cast<action>(v);
        PyErr_Clear();
    }
    return static_cast<action>(towhole(value, 0, actioncount - 1,
                                       "an action is a whole number from 0 to 5 (NOOP, LEFT, "
                                       "RIGHT, FIRE, BUY_BALL, BALL_OFF)"));
}

int toframeskip(pyb::handle value) {
    return static_cast<int>(
        towhole(value, 1, 1000000, "frameskip is a whole number of frames from 1 to 1000000"));
}

namespace {

// A limit: None or 0 for none.
uint64_t tolimit(pyb::handle value, const char* what) {
    // None and 0 come out alike, so the settings need only test for 0.
    return value.is_none() ? 0 : unsigned64(value, what);
}

double tosticky(pyb::handle value) {
    const char* what = "repeat_action_probability is a number from 0 to 1";
    if (PyBool_Check(value.ptr()) || !PyNumber_Check(value.ptr()) || PyUnicode_Check(value.ptr()))
        throw pyb::value_error(std::string(what) + ", not " + shown(value));
    const double p = PyFloat_AsDouble(value.ptr());
    // The error is looked at before the range, because a failed conversion also returns a number,
    // -1.0.
    if (PyErr_Occurred())
        PyErr_Clear();
    else if (p >= 0 && p <= 1)
        return p; // NaN fails both
    throw pyb::value_error(std::string(what) + ", not " + shown(value));
}

int tonoopmax(pyb::handle value) {
    return static_cast<int>(
        towhole(value, 0, 1000000, "noop_max is a whole number of steps from 0 to 1000000"));
}

} // namespace

// Fields are checked in this order, so the first bad one is the one reported. The check across
// fields comes last, as it needs converted values: with noop_max 30 and frameskip 4 the start may
// take 120 frames, so max_frames 120 is refused and 121 accepted. A max_frames of 0 skips it.
settings tosettings(const settingargs& a) {
    settings s;
    s.frameskip = toframeskip(a.frameskip);
    s.maxframes = tolimit(a.maxframes,
                          "max_frames is a whole number of frames from 0 (no limit) to 2**64 - 1");
    s.maxsteps =
        tolimit(a.maxsteps, "max_steps is a whole number of steps from 0 (no limit) to 2**64 - 1");
    s.sticky = tosticky(a.sticky);
    s.noopmax = tonoopmax(a.noopmax);
    s.walls = tolimit(a.walls, "walls is a whole number of walls from 0 (no end) to 2**64 - 1");
    // The no-op start must leave the learner a step.
    if (s.maxframes != 0 &&
        static_cast<unsigned __int128>(s.noopmax) * static_cast<unsigned>(s.frameskip) >=
            s.maxframes)
        throw pyb::value_error("noop_max steps of frameskip frames must end before max_frames, "
                               "so that the learner has a step");
    return s;
}

std::string topath(pyb::handle value) {
    PyObject* p = PyOS_FSPath(value.ptr());
    // An object that is no path at all keeps Python's own exception, unlike the ValueErrors below.
    if (!p) throw pyb::error_already_set();
    // Takes over the new reference before anything can throw, so the refusal of a bytes path below
    // does not leak it.
    const pyb::object path = pyb::reinterpret_steal<pyb::object>(p);
    if (!PyUnicode_Check(p))
        throw pyb::value_error("a path is a str or an os.PathLike of a str, not " + shown(value));
    const std::string s = path.cast<std::string>();
    // The std::string keeps its full length past a NUL, so the search can find one in the middle.
    if (s.find('\0') != std::string::npos)
        throw pyb::value_error("a path holds no NUL character: " + shown(value));
    return s;
}

picture topicture(const std::string& name) {
    for (picture p : allpictures)
        if (name == picturename(p)) return p;
    // Built only on failure and from the same list the search uses, so the message names exactly
    // what is accepted.
    std::string names;
    for (picture p : allpictures)
        names += std::string(names.empty() ? "'" : ", '") + picturename(p) + "'";
    throw pyb::value_error("obs is one of " + names + ", not '" + name + "'");
}

const char* picturename(picture kind) {
    switch (kind) {
    case picture::indices:
        return "indices";
    case picture::indiceshalf:
        return "indices_half";
    case picture::gray84:
        return "gray_84";
    case picture::rgb:
        return "rgb";
    case picture::rgbhalf:
        return "rgb_half";
    }
    // Reached only by a value that is none of the enumerators.
    return "indices";
}

// Rows come before columns and colour channels last; the indexed and gray pictures have no channel
// axis.
std::vector<pyb::ssize_t> pictureshape(picture kind) {
    switch (kind) {
    case picture::indices:
        return {screenheight, screenwidth};
    case picture::indiceshalf:
        return {halfheight, halfwidth};
    case picture::gray84:
        return {graysize, graysize};
    case picture::rgb:
        return {screenheight, screenwidth, 3};
    case picture::rgbhalf:
        return {halfheight, halfwidth, 3};
    }
    return {};
}

std::string tokeycodes(pyb::handle value) {
    if (PyBytes_Check(value.ptr())) return value.cast<std::string>();
    if (!PyUnicode_Check(value.ptr()))
        throw pyb::value_error("keys are a str or bytes, not " + shown(value));
    const Py_ssize_t n = PyUnicode_GetLength(value.ptr());
    std::string codes;
    codes.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        // Reads whole code points, not UTF-8 bytes: é becomes the single code 233, while € at 8364
        // is refused below.
        const Py_UCS4 c = PyUnicode_ReadChar(value.ptr(), i);
        if (c > 255)
            throw pyb::value_error("a key is a code from 0 to 255: " + shown(value) +
                                   " holds character " + std::to_string(c));
        codes.push_back(static_cast<char>(c));
    }
    return codes;
}

void seedsequence::restartrandomly() {
    std::random_device entropy;
    // Each draw gives 32 bits, so two are joined to fill the 64-bit state.
    state = (uint64_t{entropy()} << 32) | entropy();
}

// Every seed of its sequence from one 64-bit state.
uint16_t seedsequence::next() {
    // Only 16 bits are kept, so seeds may repeat within a sequence although the state behind them
    // differs.
    return static_cast<uint16_t>(splitmix64(state) & 0xffffu);
}

pyb::array_t<uint8_t> freshpicture(picture kind, pyb::ssize_t batch) {
    std::vector<pyb::ssize_t> shape = pictureshape(kind);
    // A batch of 0 still adds the leading axis and gives an empty array; only a negative one
    // leaves it out. The elements are not initialised, so the caller must fill them.
    if (batch >= 0) shape.insert(shape.begin(), batch);
    return pyb::array_t<uint8_t>(shape);
}

pyb::array readonlyarray(std::vector<uint8_t> bytes, std::vector<pyb::ssize_t> shape,
                         pyb::dtype type) {
    // The vector moves to the heap so that its buffer outlives this call; the capsule made next
    // deletes it when the last array using it goes.
    auto* held = new std::vector<uint8_t>(std::move(bytes));
    pyb::capsule owner(held, [](void* p) { delete static_cast<std::vector<uint8_t>*>(p); });
    pyb::array a(std::move(type), std::move(shape), {}, held->data(), owner);
    // Cleared after construction, because pybind11 marks an array over a non-array base as
    // writeable.
    pyb::detail::array_proxy(a.ptr())->flags &= ~pyb::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

// Nothing is copied as long as base is a real object, so later writes to the memory show through
// the view. Strides are in bytes, as NumPy counts them.
pyb::array readonlyview(uint8_t* data, std::vector<pyb::ssize_t> shape,
                        std::vector<pyb::ssize_t> strides, pyb::handle base) {
    pyb::array view(pyb::dtype::of<uint8_t>(), std::move(shape), std::move(strides), data, base);
    pyb::detail::array_proxy(view.ptr())->flags &= ~pyb::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

} // namespace pw::py
