// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/gamestate.h"

namespace pw {

const char* outcomename(frameoutcome o);

// One frame's trace line, a JSON object with its newline, into a buffer of tracelinesize
// characters; returns its length. A host that keeps no file can still follow the trace, a line
// at a time.
inline constexpr size_t tracelinesize = 320;
size_t formattraceline(char* buf, uint64_t frame, frameoutcome outcome, const gamestate& g);

} // namespace pw
