// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <limits>
#include <random>

#include "platform/screen.h"

namespace pw::py {

namespace {

// A whole number that is not a bool: True is an int in Python, but never a seed or an action.
bool wholenumber(pyb::handle value, long long& out) {
    if (PyBool_Check(value.ptr())) return false;
    // PyNumber_Index accepts an int or any object with __index__, such as a NumPy integer, and
    // refuses floats, so 3.0 does not pass for 3. It returns a new reference, which has to be
    // dropped once the value is read.
    PyObject* index = PyNumber_Index(value.ptr());
    if (!index) {
        // The caller raises its own ValueError, so the TypeError set here must not stay pending
        // behind it.
        PyErr_Clear();
        return false;
    }
    int overflow = 0;
    out = PyLong_AsLongLongAndOverflow(index, &overflow);
    Py_DECREF(index);
    if (overflow != 0) { // far out of every range: says so as a value out of range
        out = overflow < 0 ? -1 : std::numeric_limits<long long>::max();
        return true;
    }
    // -1 is both a legal value and the conversion's error mark; only the pending exception tells
    // them apart.
    if (out == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    return true;
}

std::string shown(pyb::handle value) {
    return pyb::repr(value).cast<std::string>();
}

// A whole number from lo to hi, or ValueError: "what, not VALUE".
long long within(pyb::handle value, long long lo, long long hi, const char* what) {
    long long v = 0;
    // The bounds are looked at only after wholenumber() has succeeded, and both ends are allowed:
    // with lo 0 and hi 5, 5 passes and 6 raises.
    if (!wholenumber(value, v) || v < lo || v > hi)
        throw pyb::value_error(std::string(what) + ", not " + shown(value));
    return v;
}

} // namespace

uint16_t toseed(pyb::handle value) {
    // The range check comes first, so the cast loses nothing: 65535 is the largest uint16_t.
    return static_cast<uint16_t>(
        within(value, 0, 65535, "a seed is a whole number from 0 to 65535 (or None)"));
}

action toaction(pyb::handle value) {
    // The common case first: a small int or an Action.
    if (PyLong_CheckExact(value.ptr())) {
        // Only a plain int gets here; a bool or another subclass of int goes on to within(), which
        // refuses the bool.
        const long v = PyLong_AsLong(value.ptr());
        if (v >= 0 && v < actioncount) return static_cast<action>(v);
        // An int too big for a long comes back as -1 with an OverflowError set. It is cleared so
        // that within() starts with no error pending and raises the ValueError itself.
        PyErr_Clear();
    }
    return static_cast<action>(within(value, 0, actioncount - 1,
                                      "an action is a whole number from 0 to 5 (NOOP, LEFT, "
                                      "RIGHT, FIRE, BUY_BALL, BALL_OFF)"));
}

int toframeskip(pyb::handle value) {
    return static_cast<int>(
        within(value, 1, 1000000, "frameskip is a whole number of frames from 1 to 1000000"));
}

uint64_t tomaxframes(pyb::handle value) {
    if (value.is_none()) return 0;
    return static_cast<uint64_t>(within(value, 0, std::numeric_limits<long long>::max(),
                                        "max_frames is a whole number of frames, 0 for no limit"));
}

picture topicture(const std::string& name) {
    // Names are compared with picturename()'s own, so each spelling is kept in one place for both
    // directions. The match is exact, including case.
    for (picture p : {picture::indices, picture::indiceshalf, picture::rgb, picture::rgbhalf})
        if (name == picturename(p)) return p;
    throw pyb::value_error("obs is one of 'indices', 'indices_half', 'rgb', 'rgb_half', not '" +
                           name + "'");
}

const char* picturename(picture kind) {
    switch (kind) {
    case picture::indices:
        return "indices";
    case picture::indiceshalf:
        return "indices_half";
    case picture::rgb:
        return "rgb";
    case picture::rgbhalf:
        return "rgb_half";
    }
    // Reached only by a value that no case names.
    return "indices";
}

// Rows come first, then columns, then the three colour channels if there are any; makeview() in
// game.cpp works out its strides from this order.
std::vector<pyb::ssize_t> pictureshape(picture kind) {
    switch (kind) {
    case picture::indices:
        return {screenheight, screenwidth};
    case picture::indiceshalf:
        return {halfheight, halfwidth};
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
    // The length counts characters, not UTF-8 bytes. Character 233 therefore becomes the one code
    // 233, where its UTF-8 form would have typed two keys.
    const Py_ssize_t n = PyUnicode_GetLength(value.ptr());
    std::string codes;
    codes.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        const Py_UCS4 c = PyUnicode_ReadChar(value.ptr(), i);
        if (c > 255)
            throw pyb::value_error("a key is a code from 0 to 255: " + shown(value) +
                                   " holds character " + std::to_string(c));
        codes.push_back(static_cast<char>(c));
    }
    return codes;
}

void seedsequence::restartrandomly() {
    // Each call gives 32 bits, so two fill the state. The first is widened before the shift,
    // because shifting a 32-bit value by 32 is undefined.
    std::random_device entropy;
    state = (uint64_t{entropy()} << 32) | entropy();
}

// SplitMix64: every seed of its sequence from one 64-bit state.
uint16_t seedsequence::next() {
    // Only the addition is kept in state, and its wrap at 64 bits is intended; the mixing below
    // works on a copy. The result is cut to 16 bits, so a seed may come up again long before the
    // state repeats.
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return static_cast<uint16_t>((z ^ (z >> 31)) & 0xffffu);
}

pyb::array readonlyview(uint8_t* data, std::vector<pyb::ssize_t> shape,
                        std::vector<pyb::ssize_t> strides, pyb::handle base) {
    // With a base given, pybind11 wraps the memory instead of copying it. Strides are in bytes,
    // which here equal elements.
    pyb::array view(pyb::dtype::of<uint8_t>(), std::move(shape), std::move(strides), data, base);
    // A view on a base that is not itself an array starts out writeable, so the flag has to be
    // cleared by hand.
    pyb::detail::array_proxy(view.ptr())->flags &= ~pyb::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

} // namespace pw::py
