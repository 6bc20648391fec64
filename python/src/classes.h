// SPDX-License-Identifier: MIT
#pragma once
#include <pybind11/pybind11.h>

namespace pw::py {

// The Python classes, each added to the module by its own file.
void addgame(pybind11::module_& m);
void addvectorgame(pybind11::module_& m);

} // namespace pw::py
