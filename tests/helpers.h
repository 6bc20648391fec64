// SPDX-License-Identifier: MIT
#pragma once
// Small helpers the tests share.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/screen.h"

namespace pw::test {

// How many pixels of the screen have this colour.
inline int countcolour(const screen& s, int colour) {
    int n = 0;
    for (auto p : s.pixels()) n += p == colour;
    return n;
}

// A whole file's bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace pw::test
