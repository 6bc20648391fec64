// SPDX-License-Identifier: MIT
#include "app/readbounded.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pw {

int readbounded(int fd, std::size_t most, std::string& text) {
    text.clear();
    char chunk[1 << 16];
    while (text.size() <= most) {
        // A regular file is always ready; a pipe is waited on, but not for ever. A stop signal
        // ends the wait (the run's handlers do not restart it).
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, silencemost_ms);
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, most + 1 - text.size()));
        if (n == 0) break;
        if (n < 0 && errno == EAGAIN) continue;
        if (n < 0) return errno;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace pw
