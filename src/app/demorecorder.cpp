#include "app/demorecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/demo.h"

namespace pw {

namespace {

// Said once at the top of every recording, for whoever opens it in an editor.
constexpr const char* explanation =
    "# A pixelwall demo: the seed, every key that entered the keyboard buffer with the frame\n"
    "# at whose start it was waiting (a character in quotes, or its code), and the last frame.\n";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool isfolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

demorecorder::~demorecorder() {
    discard();
}

void demorecorder::discard() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
    std::remove(temp.c_str());
}

bool demorecorder::open(const std::string& p, bool f, uint16_t seed, std::string& error) {
    path = p;
    force = f;
    if (path.empty() || isfolder(path)) {
        error = "cannot record into '" + path + "': it is a folder";
        return false;
    }
    if (!force && exists(path)) {
        error = "'" + path + "' already exists: --force records over it";
        return false;
    }
    std::vector<char> name(path.begin(), path.end());
    for (char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot record into '" + path + "': " + std::strerror(errno);
        return false;
    }
    temp = name.data();
    // mkstemp makes the file private; a demo is made to be shared like any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file = fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        std::remove(temp.c_str());
        error = "cannot record into '" + path + "'";
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    char line[demolinesize];
    std::fwrite(line, 1, formatheader(line), file);
    std::fputs(explanation, file);
    std::fwrite(line, 1, formatseed(line, seed), file);
    seen = 0;
    return true;
}

void demorecorder::recordnew(const keyboard& kbd, uint64_t frame) {
    const uint64_t fresh = kbd.entered() - seen;
    seen = kbd.entered();
    const int waiting = kbd.waiting();
    // Keys that came since the last look and are still waiting; none can have been read yet.
    const int count = fresh < static_cast<uint64_t>(waiting) ? static_cast<int>(fresh) : waiting;
    char line[demolinesize];
    for (int i = waiting - count; i < waiting; ++i)
        std::fwrite(line, 1, formatkey(line, frame, kbd.peek(i)), file);
}

bool demorecorder::finish(uint64_t lastframe, std::string& error) {
    if (!file) return true;
    char line[demolinesize];
    std::fwrite(line, 1, formatend(line, lastframe), file);
    const bool written =
        std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!written || !closed) {
        std::remove(temp.c_str());
        error = "could not write demo '" + path + "'";
        return false;
    }
    // Without --force the target was free when the game began; if something took the name
    // meanwhile, it stays, and so does the recording under its temporary name.
    int placed = force
                     ? std::rename(temp.c_str(), path.c_str())
                     : renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    // Some file systems cannot rename without replacing; there a look first has to do.
    if (placed != 0 && errno == EINVAL && !force) {
        errno = EEXIST;
        placed = exists(path) ? -1 : std::rename(temp.c_str(), path.c_str());
    }
    if (placed != 0) {
        error = "could not put demo '" + path + "' in place (" + std::strerror(errno) +
                "); the recording is in '" + temp + "'";
        return false;
    }
    return true;
}

} // namespace pw
