// SPDX-License-Identifier: MIT
#pragma once
#include <cstdlib>

// What a fuzz target holds the reader to: a broken rule ends the run, and libFuzzer keeps the
// input that broke it.
inline void require(bool ok) {
    if (!ok) std::abort();
}
