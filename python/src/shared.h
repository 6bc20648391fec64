// SPDX-License-Identifier: MIT
#pragma once
#include <pybind11/pybind11.h>

#include <string>

namespace pw::py {

class session;

// What Game and VectorGame both hand out: the game's record as a dict, and writing a
// screenshot, a demo or a trace as the native program writes them.
pybind11::dict statedict(const session& s);
void savescreenshot(const session& s, const std::string& path);
void savedemo(const session& s, const std::string& path);
void savetrace(session& s, const std::string& path);

} // namespace pw::py
