// SPDX-License-Identifier: MIT
#include "app/shotsave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/pngwrite.h"

namespace pw {

// Saves the screen as a PNG named after the local time, claiming the name by creating the file
// before any image data is written. The descriptor then becomes the stream that writepng fills,
// and fclose ends both. A failure once the file exists unlinks it and returns an empty path with
// the reason in error.
std::string saveshot(const screen& scr, const std::string& folder, std::string& error,
                     palettekind colours) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // A second shot in the same second takes the next free number; O_EXCL makes sure no file
    // that is there, or appears meanwhile, is ever written over.
    for (int n = 1; n <= 100; ++n) {
        std::string path = folder + "/pixelwall-" + stamp;
        // The first try carries no number, so a second shot in the same second ends in -2.png.
        if (n > 1) path.append(1, '-').append(std::to_string(n));
        path += ".png";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = "cannot make a file in '" + folder + "': " + std::strerror(errno);
            return {};
        }
        std::FILE* f = fdopen(fd, "wb");
        if (!f) {
            // The message is built before close and unlink, which could change errno.
            error = "cannot write '" + path + "': " + std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return {};
        }
        errno = 0;
        const bool written = writepng(f, scr, colours);
        int why = std::ferror(f) ? errno : 0;
        // Buffered bytes may be written only now, so a full disk can first show here; an earlier
        // reason is kept.
        if (std::fclose(f) != 0 && why == 0) why = errno;
        if (!written || why != 0) {
            error = "could not write '" + path + "': " + std::strerror(why != 0 ? why : EIO);
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    error = "too many screenshots this second in '" + folder + "'";
    return {};
}

} // namespace pw
