// SPDX-License-Identifier: MIT
#include "app/fdstream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "hosts/endrun.h"

namespace pw {

namespace {

// A pipe or a terminal that does not take the rest at once after a stop is given up on. A write
// of at most PIPE_BUF bytes into a pipe that polls writable does not block.
bool writablenow(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

ssize_t writesink(void* cookie, const char* buf, size_t size) {
    fdsink& s = *static_cast<fdsink*>(cookie);
    size_t done = 0;
    while (s.error == 0 && done < size) {
        size_t chunk = size - done;
        if (stopsignal != 0 && !s.regular) {
            if (!writablenow(s.fd)) {
                s.error = EINTR;
                break;
            }
            chunk = std::min<size_t>(chunk, PIPE_BUF);
        }
        const ssize_t n = ::write(s.fd, buf + done, chunk);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue; // the loop looks at the stop signal again
        else
            s.error = n < 0 ? errno : EIO;
    }
    if (done == 0 && s.error != 0) {
        errno = s.error;
        return -1;
    }
    return static_cast<ssize_t>(done);
}

} // namespace

std::FILE* openstream(fdsink& sink) {
    const cookie_io_functions_t io{nullptr, writesink, nullptr, nullptr};
    return fopencookie(&sink, "w", io);
}

} // namespace pw
