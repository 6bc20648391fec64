// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include <ini.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace pw {

namespace {

struct reading {
    std::string path;
    std::FILE* file = nullptr;
    int line = 0; // the line inih last read
    options* o = nullptr;
    std::set<std::string> seen;
    int faultline = 0; // the first fault the handler found, 0 for none
    std::string fault;
};

// inih reads its lines through here, so that the handler knows which line it is given.
char* readline(char* str, int num, void* stream) {
    auto* r = static_cast<reading*>(stream);
    char* got = std::fgets(str, num, r->file);
    if (got) ++r->line;
    return got;
}

int onsetting(void* user, const char* section, const char* name, const char* value) {
    auto* r = static_cast<reading*>(user);
    if (r->faultline != 0) return 1;
    std::string fault;
    if (section && *section)
        fault = "the settings have no sections: write them without [" + std::string(section) + "]";
    else if (!r->seen.insert(name).second)
        fault = std::string(1, '\'').append(name).append("' is set twice");
    else
        fault = applysetting(*r->o, name, value, r->path + ":" + std::to_string(r->line));
    if (fault.empty()) return 1;
    r->faultline = r->line;
    r->fault = fault;
    return 0;
}

} // namespace

bool readsettings(const std::string& path, bool mustexist, options& o, std::string& fault) {
    reading r;
    r.path = path;
    r.o = &o;
    // The usual file may not be there, or not be reachable (a HOME that another user's run
    // cannot enter): either way there are no settings. One that is there must be readable.
    struct stat st {};
    if (!mustexist && stat(path.c_str(), &st) != 0) return true;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        fault = path + ": is a folder, not a settings file";
        return false;
    }
    r.file = std::fopen(path.c_str(), "r");
    if (!r.file) {
        fault = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(r.file, std::fclose);
    const int at = ini_parse_stream(readline, &r, onsetting, &r);
    if (at == 0) return true;
    if (at < 0) {
        fault = path + ": cannot be read";
        return false;
    }
    if (r.faultline != 0 && r.faultline <= at) {
        fault = path + ":" + std::to_string(r.faultline) + ": " + r.fault;
        return false;
    }
    fault = path + ":" + std::to_string(at) + ": not a 'name = value' line";
    return false;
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
