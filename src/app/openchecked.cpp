// SPDX-License-Identifier: MIT
#include "app/openchecked.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pw {

namespace {

#ifdef PIXELWALL_RACE_HOOK
// Built into the tests' copy of the program only: another process that swaps a name between
// the look and the open, at that very moment, so that a race is run on purpose rather than by
// luck. PIXELWALL_RACE_AT names the path whose open it waits for; PIXELWALL_RACE_FROM is then
// renamed over PIXELWALL_RACE_TO, once.
void racehook(const std::string& path) {
    const char* at = std::getenv("PIXELWALL_RACE_AT");
    const char* from = std::getenv("PIXELWALL_RACE_FROM");
    const char* to = std::getenv("PIXELWALL_RACE_TO");
    if (!at || !from || !to || path != at) return;
    if (std::rename(from, to) != 0) std::abort();
    unsetenv("PIXELWALL_RACE_AT");
}
#else
void racehook(const std::string&) {}
#endif

// Whether the name still leads to what was found: when it does, a failed open is the file's
// own fault, said as the system says it.
bool stillthere(const std::string& path, const struct stat& found, bool follow) {
    struct stat now = {};
    const int looked = follow ? stat(path.c_str(), &now) : lstat(path.c_str(), &now);
    return looked == 0 && samenode(now, found);
}

// A pipe with no reader yet: the reader is waited for on the pipe that was found, held by a
// descriptor that opens nothing (O_PATH) and reopened through it, so that no rename can put
// another file in its place while the open waits. Without /proc to reopen it through, it is
// opened by its name once more, and the comparison after the open still refuses whatever else
// it may have become.
int waitforreader(const std::string& path, const struct stat& found, int nofollow,
                  std::string& why) {
    const int held = ::open(path.c_str(), O_PATH | O_CLOEXEC | nofollow);
    if (held < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat now = {};
    if (fstat(held, &now) != 0 || !samenode(now, found)) {
        ::close(held);
        why = changedwhileopened;
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(held);
    int fd = ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | nofollow);
    const int e = errno;
    ::close(held);
    if (fd < 0) why = std::strerror(e);
    return fd;
}

} // namespace

bool samenode(const struct stat& a, const struct stat& b) {
    return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

int openchecked(const std::string& path, const struct stat& found, int access, bool follow,
                std::string& why) {
    racehook(path);
    const int nofollow = follow ? 0 : O_NOFOLLOW;
    int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | nofollow);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(found.st_mode) && access == O_WRONLY &&
        stillthere(path, found, follow)) {
        fd = waitforreader(path, found, nofollow, why);
        if (fd < 0) return -1;
    } else if (fd < 0) {
        // A link where the look found none, or a pipe where it found a file, was there when
        // the open came, even if the name has been swapped back since.
        const int e = errno;
        const bool swapped = (e == ELOOP && !follow) || (e == ENXIO && S_ISREG(found.st_mode));
        why = !swapped && stillthere(path, found, follow) ? std::strerror(e) : changedwhileopened;
        return -1;
    }
    struct stat now = {};
    if (fstat(fd, &now) != 0 || !samenode(now, found)) {
        ::close(fd);
        why = changedwhileopened;
        return -1;
    }
    // What was opened without waiting is read and written as usual, waiting when it must.
    if (const int flags = fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace pw
