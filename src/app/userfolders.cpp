// SPDX-License-Identifier: MIT
#include "app/userfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace pw {

namespace {

bool isfolder(const std::string& p) {
    struct stat st = {};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The file's text if it is a regular file of at most most bytes, else empty. Opened without
// waiting (a named pipe with no writer opens at once, and is then passed over).
std::string smallfile(const std::string& path, std::size_t most) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st = {};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::size_t>(st.st_size) <= most) {
        text.resize(most + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that grew past the limit while being read is passed over too.
        text.resize(got > most ? 0 : got);
    }
    ::close(fd);
    return text;
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it: read here rather than by
// running the shell script that sources the file, so that nothing in it is ever run.
std::string userdirsentry(const std::string& home) {
    const std::string config = configfolder();
    if (config.empty()) return {};
    const std::string text = smallfile(config + "/user-dirs.dirs", userdirsmost);
    std::string_view rest = text;
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string v(line.substr(key.size(), line.size() - key.size() - 1));
        if (v.starts_with("$HOME")) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

} // namespace

std::string configfolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME would name another folder in each folder the game starts from:
    // it is passed over, as other programs on the desktop pass it over.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return {};
}

std::string picturesfolder() {
    const std::string home = env("HOME");
    if (const std::string d = env("XDG_PICTURES_DIR"); !d.empty() && d[0] == '/' && isfolder(d))
        return d;
    if (!home.empty()) {
        if (const std::string d = userdirsentry(home); isfolder(d)) return d;
        if (isfolder(home + "/Pictures")) return home + "/Pictures";
    }
    return ".";
}

} // namespace pw
