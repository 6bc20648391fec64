// SPDX-License-Identifier: MIT
#include "app/outputtarget.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "app/openchecked.h"
#include "hosts/common/quoted.h"

namespace pw {

namespace {

// Splits a path at its slashes and drops empty pieces: "/a//b/" gives "a" and "b". Whether the
// path began or ended with a slash is lost, so findtarget tests that on the text itself. A deque,
// because findtarget takes parts from the front and puts a link's parts back there.
std::deque<std::string> parts(const std::string& path) {
    std::deque<std::string> out;
    size_t pos = 0;
    while (pos <= path.size()) {
        // Without another slash find gives npos, which min turns into the path's end; pos then
        // passes the size and the loop stops.
        const size_t slash = std::min(path.find('/', pos), path.size());
        if (slash > pos) out.emplace_back(path, pos, slash - pos);
        pos = slash + 1;
    }
    return out;
}

// The reverse of parts for an absolute path: "a" and "b" give "/a/b", and no parts at all give
// "/".
std::string joined(const std::vector<std::string>& at) {
    std::string p;
    for (const auto& s : at) p += "/" + s;
    return p.empty() ? "/" : p;
}

// The kernel's protected_symlinks rule.
bool mayfollow(const struct stat& link, const struct stat& folder) {
    // Shared means sticky and writable by everyone, as /tmp usually is. There a link is followed
    // if it belongs to the user or to the folder's owner; in other folders the owner does not
    // matter.
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// /proc/PID/fd/N of this process: the descriptor N.
int owndescriptor(const std::vector<std::string>& folder, const std::string& name) {
    // A path through /proc/self also fits this, because findtarget has already replaced that link
    // by the process's number when it gets here.
    if (folder.size() != 3 || folder[0] != "proc" || folder[2] != "fd" ||
        folder[1] != std::to_string(getpid()))
        return -1;
    int fd = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
    // The whole name must be a number: "1" gives 1, while "1x" stops before the end and gives -1.
    return ec == std::errc() && end == name.data() + name.size() ? fd : -1;
}

// Asks the file system itself, since a folder elsewhere may also be called "fd" and hold ordinary
// links.
bool inproc(const std::string& folder) {
    struct statfs fs;
    return statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// What a link says, empty if it cannot be read.
std::string linktext(const std::string& path) {
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    // readlink cuts a long text without an error, so a full buffer may hold only a part and counts
    // as unreadable.
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return {};
    return std::string(text.data(), static_cast<size_t>(n));
}

// Follows links, then compares device and inode, which together identify a file whatever name led
// to it.
bool samenode(const std::string& path, const struct stat& st) {
    struct stat now;
    return stat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

// One of the process's own descriptors is an output only if it was opened for writing: found
// now, not when the run's end first writes into it.
bool writable(const outputtarget& t, std::string& error) {
    const int flags = fcntl(t.fd, F_GETFL);
    if (flags < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The access mode is a small number under a mask, not a set of bits: O_RDONLY is 0 on Linux,
    // so it has to be compared.
    if ((flags & O_ACCMODE) == O_RDONLY) {
        error = "it is open only for reading";
        return false;
    }
    return true;
}

} // namespace

std::string targetname(const outputtarget& t) {
    if (t.what == outputtarget::kind::descriptor) {
        if (t.fd == STDOUT_FILENO) return "standard output";
        if (t.fd == STDERR_FILENO) return "standard error";
        return "descriptor " + std::to_string(t.fd);
    }
    return quotedpath(t.path);
}

// Uses lstat, so a link counts as existing even if what it points to does not.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool findtarget(const std::string& given, outputtarget& t, std::string& error) {
    t = outputtarget{};
    if (given == "-") {
        t.what = outputtarget::kind::descriptor;
        t.fd = STDOUT_FILENO;
        if (fstat(t.fd, &t.st) == 0) return writable(t, error);
        error = std::string("standard output: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> at; // the folders resolved so far, from the root
    if (!given.starts_with("/")) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            error = std::strerror(errno);
            return false;
        }
        // getcwd gives an absolute path without links, so its parts need no walk of their own.
        for (auto& p : parts(cwd)) at.push_back(std::move(p));
    }
    std::deque<std::string> todo = parts(given);
    // "name/" can only be a folder, as the kernel would take it: never a file made by that name.
    const bool folderonly = given.ends_with("/");
    const auto fail = [&](int e) {
        error = std::strerror(e);
        return false;
    };
    int links = 0;
    bool reached = false; // the last part was found, or found missing
    while (!todo.empty()) {
        const std::string part = std::move(todo.front());
        todo.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            // As at holds no links, dropping its last entry gives the real parent; at the root
            // ".." stays there.
            if (!at.empty()) at.pop_back();
            continue;
        }
        const bool last = todo.empty();
        const std::string path = joined(at) + (at.empty() ? "" : "/") + part;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            // A missing file is accepted just as the last part; a missing folder on the way is an
            // error.
            if (errno != ENOENT || !last) return fail(errno);
            if (folderonly) {
                error = "it ends in '/', so it names a folder, and there is none";
                return false;
            }
            // A new file may be made in a folder reached by links, but not through a link that is
            // itself the last part.
            if (t.vialink) {
                error = "it is a link to a file that does not exist";
                return false;
            }
            at.push_back(part);
            reached = true;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat folder;
            const std::string folderpath = joined(at);
            if (stat(folderpath.c_str(), &folder) != 0) return fail(errno);
            if (!mayfollow(st, folder)) {
                error = "it goes through another user's link " + quotedpath(part) +
                        " in the shared folder " + quotedpath(folderpath) +
                        ", which is not followed";
                return false;
            }
            // The 41st link fails, so two links that point at each other end here instead of
            // looping; 40 is the kernel's own limit too.
            if (++links > 40) return fail(ELOOP);
            // The links in /proc/PID/fd name open files rather than paths.
            if (!at.empty() && at.back() == "fd" && inproc(folderpath)) {
                if (!last) return fail(ENOTDIR);
                // stat goes through the link to the open file itself, even if that file no longer
                // has a name.
                if (stat(path.c_str(), &t.st) != 0) return fail(errno);
                if (S_ISDIR(t.st.st_mode)) {
                    error = "it is a folder";
                    return false;
                }
                t.fd = owndescriptor(at, part);
                t.path = path;
                t.follow = true;
                if (t.fd >= 0) {
                    t.what = outputtarget::kind::descriptor;
                    return writable(t, error);
                }
                if (!S_ISREG(t.st.st_mode)) {
                    t.what = outputtarget::kind::special;
                    return true;
                }
                // Another process's open file: the file it is, found by its name where that
                // still leads to it, and otherwise written in place through the link.
                if (const std::string named = linktext(path);
                    named.starts_with("/") && samenode(named, t.st)) {
                    // Starts again from the root with the file's own name, so that it ends as an
                    // ordinary file with a real folder. vialink makes the walk refuse the name if
                    // it vanishes meanwhile.
                    at.clear();
                    todo = parts(named);
                    t.vialink = true;
                    continue;
                }
                t.what = outputtarget::kind::regular;
                // The name here is just a number in /proc, where nothing can be renamed into
                // place; inplace makes outputfile copy into the file instead.
                t.inplace = true;
                t.name = part;
                t.folder = folderpath;
                return true;
            }
            std::vector<char> text(PATH_MAX + 1);
            const ssize_t n = readlink(path.c_str(), text.data(), text.size());
            // No longer a link (EINVAL), or gone: it changed since it was looked at.
            if (n < 0 && (errno == EINVAL || errno == ENOENT)) {
                error = changedwhileopened;
                return false;
            }
            if (n < 0) return fail(errno);
            if (static_cast<size_t>(n) >= text.size()) return fail(ENAMETOOLONG);
            const std::string target(text.data(), static_cast<size_t>(n));
            // An absolute link starts from the root; a relative one goes on from the link's
            // folder, which at still holds. With /a/l pointing to ../b/f, at is "a" and the result
            // is /b/f.
            if (target.starts_with("/")) at.clear();
            auto more = parts(target);
            todo.insert(todo.begin(), more.begin(), more.end());
            if (last) t.vialink = true;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            at.push_back(part);
            if (last) {
                error = "it is a folder";
                return false;
            }
            continue;
        }
        if (!last || folderonly) return fail(ENOTDIR);
        at.push_back(part);
        t.st = st;
        t.what = S_ISREG(st.st_mode) ? outputtarget::kind::regular : outputtarget::kind::special;
        reached = true;
        break;
    }
    // An empty path, "/" or one that ends in "." or ".." runs out of parts without reaching a
    // file.
    if (!reached || at.empty()) {
        error = "it is a folder";
        return false;
    }
    t.name = at.back();
    at.pop_back();
    t.folder = joined(at);
    // In the root joined already gives "/", so no second slash is added.
    t.path = joined(at) + (at.empty() ? "" : "/") + t.name;
    return true;
}

} // namespace pw
