// SPDX-License-Identifier: MIT
#include "hosts/sdl/quietstderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace pw {

// The constructor points descriptor 2 at /dev/null and keeps a duplicate in saved, from which the
// destructor restores it, flushing stderr before each switch.
quietstderr::quietstderr() {
    std::fflush(stderr);
    saved = dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
}

quietstderr::~quietstderr() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
}

} // namespace pw
