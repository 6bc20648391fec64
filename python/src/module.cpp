// SPDX-License-Identifier: MIT
// The native part of the pixelwall package: the game's classes and its palette.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "arguments.h"
#include "classes.h"
#include "platform/palette.h"

namespace pyb = pybind11;

// Runs once at import: builds the constant tables from the C++ ones, so that Python cannot drift
// from them, then adds the classes.
PYBIND11_MODULE(_pixelwall, m) {
    m.doc() = "The native part of pixelwall: Game, VectorGame and the palette.";
    m.attr("__version__") = PIXELWALL_VERSION;

    std::vector<uint8_t> colours(16 * 3);
    // Red is in bits 16 to 23, and the cast keeps the low byte: 0x00aa55 gives 0, 170, 85.
    for (size_t i = 0; i < 16; ++i)
        for (size_t c = 0; c < 3; ++c)
            colours[3 * i + c] = static_cast<uint8_t>(pw::palette[i] >> (16 - 8 * c));
    m.attr("PALETTE") =
        pw::py::readonlyarray(std::move(colours), {16, 3}, pyb::dtype::of<uint8_t>());

    pyb::tuple keys(pw::py::actioncount);
    for (int a = 0; a < pw::py::actioncount; ++a) {
        const uint8_t k = pw::py::actionkey(static_cast<pw::py::action>(a));
        // Key 0 means no key and becomes an empty string, not a one-character string holding NUL.
        // The tuple's index is the action's number.
        keys[static_cast<size_t>(a)] =
            k ? pyb::str(std::string(1, static_cast<char>(k))) : pyb::str("");
    }
    m.attr("KEYS") = keys;
    pyb::tuple kinds(std::size(pw::py::allpictures));
    for (size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = pyb::str(pw::py::picturename(pw::py::allpictures[i]));
    m.attr("OBSERVATIONS") = kinds;

    pw::py::addgame(m);
    pw::py::addvectorgame(m);
}
