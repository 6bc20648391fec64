// SPDX-License-Identifier: MIT
#include "app/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace pw {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

bool outputfile::open(const std::string& path, bool mayreplace, std::string& error) {
    discard();
    replace = mayreplace;
    target = path;
    // A link is followed, so that the file it names is the one written, not the link replaced.
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto real = std::filesystem::weakly_canonical(path, ec);
        if (!ec) target = real.string();
    }
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "it is a folder";
        return false;
    }
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file = std::fopen(target.c_str(), "w");
        if (!file) {
            error = std::strerror(errno);
            return false;
        }
        temp.clear();
    } else {
        std::vector<char> name(target.begin(), target.end());
        for (char c : std::string_view(".XXXXXX")) name.push_back(c);
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        temp = name.data();
        // mkstemp makes the file private; what a run writes is the user's, like any file.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        file = fdopen(fd, "w");
        if (!file) {
            ::close(fd);
            std::remove(temp.c_str());
            error = "cannot open it for writing";
            return false;
        }
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return true;
}

void outputfile::discard() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
    if (!temp.empty()) std::remove(temp.c_str());
}

bool outputfile::commit(std::string& error) {
    if (!file) return true;
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0 &&
                         (temp.empty() || fsync(fileno(file)) == 0);
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!written || !closed) {
        if (!temp.empty()) std::remove(temp.c_str());
        error = "could not write '" + target + "'";
        return false;
    }
    if (temp.empty()) return true;
    int placed =
        replace ? std::rename(temp.c_str(), target.c_str())
                : renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // Some file systems cannot rename without replacing; there a look first has to do.
    if (placed != 0 && errno == EINVAL && !replace) {
        errno = EEXIST;
        placed = exists(target) ? -1 : std::rename(temp.c_str(), target.c_str());
    }
    if (placed != 0) {
        error = "could not put '" + target + "' in place (" + std::strerror(errno) +
                "); what was written is in '" + temp + "'";
        return false;
    }
    return true;
}

bool samefile(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

} // namespace pw
