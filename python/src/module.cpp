// SPDX-License-Identifier: MIT
// The native part of the pixelwall package: the game's classes and its palette.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "arguments.h"
#include "platform/palette.h"
#include "pygame.h"

namespace pyb = pybind11;

PYBIND11_MODULE(_pixelwall, m) {
    m.doc() = "The native part of pixelwall: Game, VectorGame and the palette.";
    m.attr("__version__") = PIXELWALL_VERSION;

    pyb::array_t<uint8_t> colours({16, 3});
    auto c = colours.mutable_unchecked<2>();
    for (pyb::ssize_t i = 0; i < 16; ++i) {
        // A palette entry holds red, green and blue from the high byte down, and each cast keeps
        // the low eight bits: 0x102030 would give 16, 32, 48.
        const uint32_t rgb = pw::palette[static_cast<size_t>(i)];
        c(i, 0) = static_cast<uint8_t>(rgb >> 16);
        c(i, 1) = static_cast<uint8_t>(rgb >> 8);
        c(i, 2) = static_cast<uint8_t>(rgb);
    }
    // Made read-only after the filling, because mutable_unchecked() throws on an array that is not
    // writeable.
    pyb::detail::array_proxy(colours.ptr())->flags &= ~pyb::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    m.attr("PALETTE") = colours;

    pyb::tuple keys(pw::py::actioncount);
    for (int a = 0; a < pw::py::actioncount; ++a) {
        // The tuple is indexed by action number. A key code of 0 means the action types nothing
        // and is shown as an empty string.
        const uint8_t k = pw::py::actionkey(static_cast<pw::py::action>(a));
        keys[static_cast<size_t>(a)] =
            k ? pyb::str(std::string(1, static_cast<char>(k))) : pyb::str("");
    }
    m.attr("KEYS") = keys;
    // These must match the names picturename() gives, since topicture() accepts no others.
    m.attr("OBSERVATIONS") = pyb::make_tuple("indices", "indices_half", "rgb", "rgb_half");

    pw::py::addgame(m);
    pw::py::addvectorgame(m);
}
