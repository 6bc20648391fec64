// SPDX-License-Identifier: MIT
#include "hosts/sound/socketwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace pw {

bool socketwatch::start(const std::string& server) {
    stop();
    std::string path = server.rfind("unix:", 0) == 0 ? server.substr(5) : server;
    // For "unix:/run/pulse/native" the folder watched is /run/pulse and the name looked for is
    // "native".
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size())
        return false;
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    // The folder is watched, not the socket, because inotify needs a path that exists and the
    // socket may be gone.
    if (inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) < 0) {
        stop();
        return false;
    }
    name = path.substr(slash + 1);
    return true;
}

// Closing the descriptor drops its watch too, and -1 makes a repeated call harmless.
void socketwatch::stop() {
    if (watch >= 0) close(watch);
    watch = -1;
}

bool socketwatch::appeared() {
    bool seen = false;
    alignas(inotify_event) char buffer[4096];
    // Reading goes on after a match, since events left behind would keep the descriptor readable.
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0) return seen; // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            inotify_event e;
            std::memcpy(&e, buffer + at, sizeof e);
            // An event on the folder itself carries no name, so its len is 0.
            if (e.len > 0 && name == buffer + at + sizeof e) seen = true;
            at += static_cast<ssize_t>(sizeof e + e.len);
        }
    }
}

} // namespace pw
