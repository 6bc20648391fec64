// SPDX-License-Identifier: MIT
#include "app/picturesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "app/options.h"
#include "app/screenshot.h"

namespace pw {

namespace {

bool isfolder(const std::string& p) {
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it: read here rather than by
// running the shell script that sources the file, so that nothing in it is ever run.
std::string userdirsentry(const std::string& home) {
    const std::string config = configfolder();
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string v = line.substr(key.size(), line.size() - key.size() - 1);
        if (v.starts_with("$HOME")) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

} // namespace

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

std::string savepicture(const screen& scr, const std::string& folder, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // A second shot in the same second takes the next free number; O_EXCL makes sure no file
    // that is there, or appears meanwhile, is ever written over.
    for (int n = 1; n <= 100; ++n) {
        std::string path = folder + "/pixelwall-" + stamp;
        if (n > 1) path.append(1, '-').append(std::to_string(n));
        path += ".png";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = std::strerror(errno);
            return {};
        }
        std::FILE* f = fdopen(fd, "wb");
        if (!f) {
            error = std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return {};
        }
        const bool written = writepng(f, scr);
        if (std::fclose(f) != 0 || !written) {
            error = "could not write " + path;
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    error = "too many screenshots this second";
    return {};
}

} // namespace pw
