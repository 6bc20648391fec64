// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pw::test {

// A whole file's bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace pw::test
