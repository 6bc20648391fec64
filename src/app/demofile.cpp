// SPDX-License-Identifier: MIT
// A demo file read from its name: the file as it was when looked at, whatever is renamed over
// it meanwhile, and a pipe read without waiting for ever.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/demo.h"
#include "app/openchecked.h"
#include "app/readbounded.h"
#include "hosts/common/quoted.h"

namespace pw {

bool readdemo(const std::string& path, demo& out, std::string& message) {
    const auto failed = [&](const std::string& why) {
        message = "cannot read demo " + quotedpath(path) + ": " + why;
        return false;
    };
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0) return failed(std::strerror(errno));
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0) return failed(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return failed("it is a folder");
    std::string why;
    const int fd = openchecked(path, st, O_RDONLY, link, why);
    if (fd < 0) return failed(why);
    // One byte past the limit is enough to know that the file is too large.
    std::string text;
    const int e = readbounded(fd, demomaxbytes, text);
    ::close(fd);
    if (e == ETIMEDOUT)
        return failed("nothing came through it for " + std::to_string(silencemost_ms / 1000) +
                      " s (is anything writing into it?)");
    if (e != 0) return failed(std::strerror(e));
    demoerror error;
    if (!parsedemo(text, out, error)) {
        message = printable(path) + ":" + std::to_string(error.line) + ": " + error.what;
        return false;
    }
    return true;
}

} // namespace pw
