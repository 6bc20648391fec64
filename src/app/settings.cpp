// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "app/openchecked.h"
#include "app/readbounded.h"
#include "app/userfolders.h"
#include "hosts/common/quoted.h"

namespace pw {

namespace {

std::string reason(int e) {
    return std::strerror(e);
}

// What a link says, empty if it is no link or cannot be read.
std::string linktext(const std::string& path) {
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return {};
    return std::string(text.data(), static_cast<std::size_t>(n));
}

// A pipe that the shell made for <(...), reached as /dev/fd/N (or through links to it), rather
// than a named pipe in a folder, which may have no writer and would wait for one for ever.
bool shellpipe(std::string path) {
    for (int links = 0; links < 40; ++links) {
        const std::string to = linktext(path);
        if (to.empty()) return false;
        if (to.starts_with("pipe:[")) return true;
        if (to.starts_with("/"))
            path = to;
        else
            path = path.substr(0, path.rfind('/') + 1) + to;
    }
    return false;
}

// The file's text, at most settingsmost bytes; false with the fault otherwise.
bool readtext(const std::string& path, std::string& text, std::string& fault) {
    const std::string name = printable(path);
    const auto failed = [&](const std::string& why) {
        fault = name + ": " + why;
        return false;
    };
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0) return failed("cannot be read: " + reason(errno));
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0) return failed("cannot be read: " + reason(errno));
    if (S_ISDIR(st.st_mode)) return failed("is a folder, not a settings file");
    const bool pipe = S_ISFIFO(st.st_mode);
    if (pipe && !shellpipe(path))
        return failed("is a named pipe, not a settings file (a file, or <(...), is)");
    if (!pipe && !S_ISREG(st.st_mode))
        return failed("is a device or a socket, not a settings file");
    const std::string toolarge =
        "is larger than " + std::to_string(settingsmost / 1024) + " KiB: not a settings file";
    if (!pipe && st.st_size > static_cast<off_t>(settingsmost)) return failed(toolarge);
    std::string why;
    const int fd = openchecked(path, st, O_RDONLY, link, why);
    if (fd < 0) return failed(why == changedwhileopened ? why : "cannot be read: " + why);
    const int e = readbounded(fd, settingsmost, text);
    ::close(fd);
    if (e == ETIMEDOUT)
        return failed("nothing came through the pipe for " + std::to_string(silencemost_ms / 1000) +
                      " s");
    if (e != 0) return failed("cannot be read: " + reason(e));
    if (text.size() > settingsmost) return failed(toolarge);
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The value up to a comment: '#' or ';' at its start or after a space or tab.
std::string_view beforecomment(std::string_view v) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if ((v[i] == '#' || v[i] == ';') && (i == 0 || v[i - 1] == ' ' || v[i - 1] == '\t'))
            return v.substr(0, i);
    return v;
}

// One line's fault, or empty; a good line is applied to o.
std::string readline(std::string_view line, const std::string& where, std::set<std::string>& seen,
                     options& o) {
    for (const char c : line)
        if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(c));
            return std::string("a control character (") + code + ") in the line";
        }
    line = trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') return {};
    if (line.front() == '[') {
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos)
            return "not a 'name = value' line (and the settings have no [sections])";
        return "the settings have no sections: write them without " +
               quoted(line.substr(0, close + 1));
    }
    const std::size_t eq = line.find('=');
    const std::string_view name = eq == std::string_view::npos ? "" : trimmed(line.substr(0, eq));
    if (name.empty()) return "not a 'name = value' line";
    const std::string_view value = trimmed(beforecomment(line.substr(eq + 1)));
    if (!seen.insert(std::string(name)).second) return quoted(name) + " is set twice";
    return applysetting(o, name, value, where);
}

} // namespace

bool parsesettings(std::string_view text, const std::string& path, options& o, std::string& fault) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // a UTF-8 byte order mark
    std::set<std::string> seen;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string where = printable(path) + ":" + std::to_string(number);
        if (const std::string f = readline(line, where, seen, o); !f.empty()) {
            fault = where + ": " + f;
            return false;
        }
    }
    return true;
}

bool readsettings(const std::string& path, bool mustexist, options& o, std::string& fault) {
    // The usual file may not be there, or not be reachable (a HOME that another user's run
    // cannot enter): either way there are no settings. A link to nothing is a mistake to say.
    if (!mustexist) {
        struct stat st = {};
        if (lstat(path.c_str(), &st) != 0) return true;
        if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            fault = printable(path) + ": is a link to " + quotedpath(linktext(path)) +
                    ", which does not exist";
            return false;
        }
    }
    std::string text;
    return readtext(path, text, fault) && parsesettings(text, path, o, fault);
}

std::string settingsfile(const options& o) {
    if (o.noconfig) return {};
    if (!o.config.empty()) return o.config;
    const std::string folder = configfolder();
    return folder.empty() ? folder : folder + "/pixelwall/pixelwall.conf";
}

parsed loadoptions(int argc, const char* const* argv) {
    parsed cli = parseoptions(argc, argv);
    if (!cli.error.empty() || cli.opt.help || cli.opt.version) return cli;
    const std::string file = settingsfile(cli.opt);
    if (file.empty()) return cli;
    options base;
    std::string fault;
    if (!readsettings(file, !cli.opt.config.empty(), base, fault)) {
        parsed r;
        r.error = fault;
        r.settings = true;
        return r;
    }
    return parseoptions(argc, argv, base);
}

} // namespace pw
