// SPDX-License-Identifier: MIT
#include "app/trace.h"

#include "hosts/common/quoted.h"

namespace pw {

// Formats each frame's line in a stack buffer and passes on just the length returned; a failed
// open puts the path before the output file's own reason.
bool tracewriter::open(const std::string& path, std::string& error) {
    if (out.open(path, true, error)) return true;
    error = "cannot write trace file " + quotedpath(path) + ": " + error;
    return false;
}

void tracewriter::write(uint64_t frame, frameoutcome outcome, const gamestate& g) {
    char line[tracelinesize];
    std::fwrite(line, 1, formattraceline(line, frame, outcome, g), out.stream());
}

} // namespace pw
