// SPDX-License-Identifier: MIT
#pragma once
// Runs the built pixelwall program, for tests of the command line.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.h"

extern char** environ;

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
    std::vector<std::string> argstore{PIXELWALL_BINARY};
    argstore.insert(argstore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argstore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envstore;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        bool drop = false;
        for (const auto& u : unset) drop |= kv.rfind(u + "=", 0) == 0;
        for (const auto& s : set) drop |= kv.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
        if (!drop) envstore.push_back(kv);
    }
    envstore.insert(envstore.end(), set.begin(), set.end());
    // The player's own settings file has no say in a test, unless the test gives one.
    bool ownconfig = false;
    for (const auto& s : set) ownconfig |= s.rfind("XDG_CONFIG_HOME=", 0) == 0;
    if (!ownconfig) {
        std::erase_if(envstore, [](const std::string& kv) {
            return kv.rfind("XDG_CONFIG_HOME=", 0) == 0;
        });
        envstore.push_back("XDG_CONFIG_HOME=" + dir.string());
    }
    std::vector<char*> envp;
    for (auto& e : envstore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    runresult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(outp);
    r.err = slurp(errp);
    std::filesystem::remove_all(dir);
    return r;
}

} // namespace pw::test
