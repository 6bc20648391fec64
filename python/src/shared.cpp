// SPDX-License-Identifier: MIT
// What Game and VectorGame both hand out: the game's record, screenshots, demos and traces,
// written as the native program writes them.
#include <pybind11/pybind11.h>

#include <cstdio>

#include "app/outputfile.h"
#include "app/pngwrite.h"
#include "session.h"
#include "shared.h"

namespace pw::py {

namespace pyb = pybind11;

pyb::dict statedict(const session& s) {
    const gamestate& g = s.state();
    pyb::dict d;
    d["frame"] = s.frame();
    d["keypress"] = g.keypress;
    d["keybuf"] = g.keybuf;
    d["x"] = g.x;
    d["y"] = g.y;
    d["cx"] = g.cx;
    d["cy"] = g.cy;
    d["cr"] = g.cr;
    d["cxd"] = g.cxd;
    d["cyd"] = g.cyd;
    d["score"] = g.score;
    d["points"] = g.points;
    d["dopple"] = g.dopple;
    d["splitx"] = g.splitx;
    d["splity"] = g.splity;
    d["splitr"] = g.splitr;
    d["splitxd"] = g.splitxd;
    d["splityd"] = g.splityd;
    d["ms"] = g.ms;
    d["mx"] = g.mx;
    d["my"] = g.my;
    d["nblocks"] = g.nblocks;
    return d;
}

namespace {

// A file that cannot be written is the system's refusal, as for Python's own files.
[[noreturn]] void oserror(const std::string& message) {
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw pyb::error_already_set();
}

// Into a temporary file beside the name, put in place when whole: a failed write leaves what
// was there. An existing file is replaced, as Python's open(path, "w") would.
template <class F> void writefile(const std::string& path, const char* what, F&& write) {
    outputfile out;
    std::string error;
    if (!out.open(path, true, error))
        oserror("cannot write " + std::string(what) + " '" + path + "': " + error);
    if (!write(out.stream())) {
        out.discard();
        oserror("could not write the " + std::string(what) + " '" + path + "'");
    }
    if (!out.commit(error)) oserror(error);
}

} // namespace

void savescreenshot(const session& s, const std::string& path) {
    writefile(path, "screenshot", [&](std::FILE* f) { return writepng(f, s.shownscreen()); });
}

void savedemo(const session& s, const std::string& path) {
    const std::string text = s.demotext();
    if (text.empty())
        throw pyb::value_error("no frame has been played yet: a demo has at least one");
    writefile(path, "demo", [&](std::FILE* f) {
        return std::fwrite(text.data(), 1, text.size(), f) == text.size();
    });
}

void savetrace(session& s, const std::string& path) {
    std::string error;
    if (!s.trace(path, error)) oserror(error);
}

} // namespace pw::py
