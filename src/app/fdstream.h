// SPDX-License-Identifier: MIT
#pragma once
#include <cstdio>

namespace pw {

// Where a stream of a run's output ends up: an open descriptor, and the first error that a write
// into it met. Writes into a regular file go on until done; into a pipe or a terminal they end
// at a stop signal, so that a reader that stopped reading cannot hold the run, and after the
// reader closed the pipe (EPIPE, with SIGPIPE ignored).
struct fdsink {
    int fd = -1;
    bool regular = false;
    int error = 0; // errno of the first failed write, 0 while all went well
};

// A buffered stream that writes into sink, which must outlive it; nullptr if none can be made.
// The stream's error flag is set by any failed write; sink.error says why.
std::FILE* openstream(fdsink& sink);

} // namespace pw
