// SPDX-License-Identifier: MIT
#include "app/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/openchecked.h"
#include "hosts/common/quoted.h"

namespace pw {

namespace {

std::string reason(int e) {
    return std::strerror(e != 0 ? e : EIO);
}

// In a sticky folder only the owner of the folder or of the file (or root) may rename over it.
bool mayreplaceinfolder(const std::string& folder, const struct stat& file) {
    struct stat f;
    if (stat(folder.c_str(), &f) != 0) return false;
    const uid_t me = geteuid();
    return (f.st_mode & S_ISVTX) == 0 || me == 0 || f.st_uid == me || file.st_uid == me;
}

// The temporary file's name: the target's, cut so that the whole stays within the folder's
// longest name.
std::string tempname(const outputtarget& t) {
    long most = pathconf(t.folder.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;
    constexpr size_t suffix = 7; // ".XXXXXX"
    std::string name = t.name;
    if (name.size() + suffix > static_cast<size_t>(most))
        name.resize(static_cast<size_t>(most) - suffix);
    return (t.folder == "/" ? "" : t.folder) + "/" + name + ".XXXXXX";
}

} // namespace

bool outputfile::opentemp(std::string& why) {
    std::string name = tempname(target);
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    const int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        why = reason(errno);
        return false;
    }
    temp = buf.data();
    sink.fd = fd;
    if (target.what == outputtarget::kind::regular) {
        // The file keeps its owner where the user may give it (root, or a group of theirs),
        // then its mode; until then the temporary file is private. Where the owner cannot be
        // given (a file system without owners, a group the user has left) the file is the
        // user's, as a file made new would be: that is no reason to fail the run.
        [[maybe_unused]] int given = 0;
        if (geteuid() == 0) {
            given = fchown(fd, target.st.st_uid, target.st.st_gid);
        } else if (target.st.st_gid != getegid()) {
            given = fchown(fd, static_cast<uid_t>(-1), target.st.st_gid);
        }
        fchmod(fd, target.st.st_mode & 0777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    return true;
}

// A hidden file in the temporary folder, gone by itself when closed.
bool outputfile::openstaging(std::string& why) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp && *tmp ? tmp : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = dir + "/pixelwall.XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) {
        why = "no room for a temporary copy in " + quotedpath(dir) + ": " + reason(errno);
        return false;
    }
    sink.fd = fd;
    staging = dir;
    return true;
}

bool outputfile::open(const std::string& path, bool mayreplace, std::string& why) {
    discard();
    replace = mayreplace;
    foundexisting = false;
    sink = fdsink{};
    if (!findtarget(path, target, why)) return false;
    switch (target.what) {
    case outputtarget::kind::descriptor:
        sink.fd = fcntl(target.fd, F_DUPFD_CLOEXEC, 3);
        if (sink.fd < 0) {
            why = reason(errno);
            return false;
        }
        break;
    case outputtarget::kind::special:
        sink.fd = openchecked(target.path, target.st, O_WRONLY, target.follow, why);
        if (sink.fd < 0) return false;
        break;
    case outputtarget::kind::regular: {
        if (!replace) {
            foundexisting = true;
            why = "it already exists";
            return false;
        }
        if ((target.st.st_mode & 0222) == 0) {
            why = "it is read-only";
            return false;
        }
        // Opened by the name as given: the kernel's own checks of every link and folder on the
        // way decide whether the user may write it.
        const int fd = openchecked(path, target.st, O_WRONLY, true, why);
        if (fd < 0) return false;
        const bool rename = !target.inplace && target.st.st_nlink == 1 &&
                            mayreplaceinfolder(target.folder, target.st);
        std::string ignored;
        if (rename && opentemp(ignored)) {
            ::close(fd);
            break;
        }
        inplace = fd;
        if (!openstaging(why)) {
            closeall();
            return false;
        }
        break;
    }
    case outputtarget::kind::absent:
        if (!opentemp(why)) return false;
        break;
    }
    struct stat st;
    sink.regular = fstat(sink.fd, &st) == 0 && S_ISREG(st.st_mode);
    file = openstream(sink);
    if (!file) {
        why = reason(errno);
        discard();
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return true;
}

void outputfile::closeall() {
    if (file) std::fclose(file);
    file = nullptr;
    if (sink.fd >= 0) ::close(sink.fd);
    if (inplace >= 0) ::close(inplace);
    sink.fd = inplace = -1;
}

void outputfile::discard() {
    closeall();
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
}

// The staged copy into the file itself. Its whole length is reserved first, so that a full
// disk fails the copy before a byte of the old contents has changed; the copy is then written
// over the old contents and the file cut to its length.
bool outputfile::copystaging() {
    struct stat staged, old;
    if (fstat(sink.fd, &staged) != 0 || fstat(inplace, &old) != 0) return false;
    if (staged.st_size > 0) {
        const int e = posix_fallocate(inplace, 0, staged.st_size);
        // A file system that cannot reserve (EOPNOTSUPP) is written as before.
        if (e != 0 && e != EOPNOTSUPP && e != EINVAL) {
            // A reservation given up on may have left the file longer.
            struct stat now;
            if (fstat(inplace, &now) == 0 && now.st_size != old.st_size) {
                [[maybe_unused]] const int cut = ftruncate(inplace, old.st_size);
            }
            errno = e;
            return false;
        }
    }
    std::vector<char> buf(1 << 16);
    if (lseek(sink.fd, 0, SEEK_SET) != 0 || lseek(inplace, 0, SEEK_SET) != 0) return false;
    for (;;) {
        const ssize_t n = ::read(sink.fd, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(inplace, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
    return ftruncate(inplace, staged.st_size) == 0 && fsync(inplace) == 0;
}

bool outputfile::commit(std::string& error) {
    if (!file) return true;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0 && sink.error == 0;
    std::fclose(file);
    file = nullptr;
    const auto failed = [&](int e) {
        error = "could not write " + targetname(target) + ": " + reason(e);
        discard();
        return false;
    };
    if (!flushed) {
        if (cut()) {
            discard();
            return true;
        }
        // The copy that waits for the file is what could not be written: the file is as it was.
        if (inplace >= 0) {
            const std::string name = targetname(target);
            error = "could not write the temporary copy of " + name + " in " + quotedpath(staging) +
                    ": " + reason(sink.error) + "; " + name + " is as it was";
            discard();
            return false;
        }
        return failed(sink.error);
    }
    if (inplace >= 0) {
        if (!copystaging()) return failed(errno);
        staging.clear();
        closeall();
        return true;
    }
    if (temp.empty()) {
        closeall();
        return true;
    }
    if (fsync(sink.fd) != 0) return failed(errno);
    closeall();
    int placed = replace ? std::rename(temp.c_str(), target.path.c_str())
                         : renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(),
                                     RENAME_NOREPLACE);
    // Some file systems cannot rename without replacing; there a look first has to do.
    if (placed != 0 && errno == EINVAL && !replace) {
        errno = EEXIST;
        placed = exists(target.path) ? -1 : std::rename(temp.c_str(), target.path.c_str());
    }
    if (placed != 0) {
        error = "could not put " + targetname(target) + " in place (" + reason(errno) +
                "); what was written is in " + quotedpath(temp);
        temp.clear();
        return false;
    }
    temp.clear();
    return true;
}

bool samefile(const std::string& a, const std::string& b) {
    const auto identify = [](const std::string& name, outputtarget& t) {
        std::string ignored;
        if (findtarget(name, t, ignored)) return;
        t = outputtarget{};
        std::error_code ec;
        t.path = std::filesystem::absolute(name, ec).lexically_normal().string();
        if (stat(name.c_str(), &t.st) == 0) t.what = outputtarget::kind::special;
    };
    outputtarget ta, tb;
    identify(a, ta);
    identify(b, tb);
    const bool bothexist =
        ta.what != outputtarget::kind::absent && tb.what != outputtarget::kind::absent;
    if (bothexist && ta.st.st_dev == tb.st.st_dev && ta.st.st_ino == tb.st.st_ino) return true;
    if (!ta.path.empty() && ta.path == tb.path) return true;
    // One folder reached by two paths (a bind mount, a second mount of the same disk) holds
    // one file of each name, whether or not it exists yet.
    struct stat fa, fb;
    return !ta.name.empty() && ta.name == tb.name && !ta.folder.empty() && !tb.folder.empty() &&
           stat(ta.folder.c_str(), &fa) == 0 && stat(tb.folder.c_str(), &fb) == 0 &&
           fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino;
}

} // namespace pw
