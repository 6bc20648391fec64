// SPDX-License-Identifier: MIT
#include "app/standardstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pw {

void fillstandardstreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free number: this one, as every lower one is open.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) ::close(null);
    }
}

} // namespace pw
