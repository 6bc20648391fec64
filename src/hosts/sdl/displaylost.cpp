// SPDX-License-Identifier: MIT
#include "hosts/sdl/displaylost.h"

#include <unistd.h>

#include <cstdio>

#include "hosts/endrun.h"

namespace pw {

// _exit runs no exit handlers and flushes no streams, so endrunnow and the flush must come before
// it.
void enddisplaylost(const char* display) {
    std::fprintf(stderr, "pixelwall: %s went away: the run ends here\n", display);
    if (endrunnow) endrunnow();
    std::fflush(stderr);
    _exit(1);
}

} // namespace pw
