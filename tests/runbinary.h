// SPDX-License-Identifier: MIT
#pragma once
// Runs the built pixelwall program, for tests of the command line.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.h"
#include "launch.h"

namespace pw::test {

struct runresult {
    int status = -1; // exit status, or -1 if it did not exit normally
    std::string out, err;
};

// A fresh folder for one test's files.
inline std::filesystem::path scratchdir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() /
             ("pixelwall-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// Runs the program with the arguments (no shell involved) and the environment, minus any
// variable named in unset, plus the NAME=VALUE entries of set.
inline runresult runpixelwall(const std::vector<std::string>& args,
                              const std::vector<std::string>& unset = {},
                              const std::vector<std::string>& set = {}) {
    const auto dir = scratchdir("run");
    const auto outp = dir / "out", errp = dir / "err";
    launch l;
    l.args = args;
    l.unset = unset;
    l.env = set;
    // The player's own settings file has no say in a test, unless the test gives one.
    bool ownconfig = false;
    for (const auto& s : set) ownconfig |= s.rfind("XDG_CONFIG_HOME=", 0) == 0;
    if (!ownconfig) l.env.push_back("XDG_CONFIG_HOME=" + dir.string());
    l.out = ::open(outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    l.err = ::open(errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    runresult r;
    if (const pid_t pid = start(l); pid > 0)
        r.status = waitfor(pid, std::chrono::minutes(10)).status;
    ::close(l.out);
    ::close(l.err);
    r.out = slurp(outp);
    r.err = slurp(errp);
    std::filesystem::remove_all(dir);
    return r;
}

} // namespace pw::test
