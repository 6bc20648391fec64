// SPDX-License-Identifier: MIT
#pragma once
#include <pybind11/pybind11.h>

namespace pw::py {

// The Python classes, each added to the module by its own file.
void addgame(pybind11::module_& m);
void addvectorgame(pybind11::module_& m);

// Shared by both: the game's record as a dict, and writing a screenshot or a demo.
pybind11::dict statedict(const class session& s);
void savescreenshot(const class session& s, const std::string& path);
void savedemo(const class session& s, const std::string& path);
void savetrace(class session& s, const std::string& path);

} // namespace pw::py
