// SPDX-License-Identifier: MIT
#pragma once
// Starts the built pixelwall as a process of its own, with chosen standard streams, user,
// environment and folder: for the tests of the command line, of how a run ends and of what it
// may write. No shell is involved: each argument reaches the program as it is.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/slurp.h"
#include "support/tempdir.h"

extern char** environ;

namespace pw::test {

// How a process ended.
struct ending {
    int status = -1; // its exit status, -1 if it did not exit
    int signal = 0;  // the signal that ended it, 0 if none did
};

struct launch {
    std::vector<std::string> args;   // after the program's name
    std::vector<std::string> prefix; // a command that runs the program (setpriv ...)
    std::string program = PIXELWALL_BINARY;
    int in = -1, out = -1, err = -1; // descriptors for the standard streams; -1: /dev/null
    std::vector<std::string> env;    // NAME=VALUE in place of this process's NAME
    std::vector<std::string> unset;  // NAMEs of this process's environment it does not get
    std::string cwd;                 // the folder it starts in; empty: this process's
};

// The command line a launch runs, its first word the one looked up in PATH: the prefix, then
// the program and its arguments. Every process a test starts has its words put together here.
inline std::vector<std::string> commandline(const launch& l) {
    std::vector<std::string> words = l.prefix;
    words.push_back(l.program);
    words.insert(words.end(), l.args.begin(), l.args.end());
    return words;
}

// This process's environment, less the names unset and those the launch gives, plus those.
inline std::vector<std::string> environment(const launch& l) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        bool replaced = false;
        for (const auto& mine : l.env)
            replaced |= kv.substr(0, kv.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
        for (const auto& name : l.unset) replaced |= kv.rfind(name + "=", 0) == 0;
        if (!replaced) out.push_back(kv);
    }
    out.insert(out.end(), l.env.begin(), l.env.end());
    return out;
}

// The process started, or -1 when it could not be.
inline pid_t start(const launch& l) {
    std::vector<std::string> argstore = commandline(l), envstore = environment(l);
    std::vector<char*> argv, envp;
    for (auto& a : argstore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envstore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const int fds[3] = {l.in, l.out, l.err};
    for (int i = 0; i < 3; ++i) {
        if (fds[i] >= 0)
            posix_spawn_file_actions_adddup2(&fa, fds[i], i);
        else
            posix_spawn_file_actions_addopen(&fa, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (!l.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, l.cwd.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for the process; one still running after the time given is killed, and reported as
// ended by SIGKILL.
inline ending waitfor(pid_t pid, std::chrono::seconds most = std::chrono::seconds(60)) {
    ending e;
    int ws = 0;
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (waitpid(pid, &ws, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(ws)) e.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) e.signal = WTERMSIG(ws);
    return e;
}

// The prefix that runs a program as the unprivileged user nobody, for a test run as root.
inline std::vector<std::string> asnobody() {
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

struct runresult {
    int status = -1; // exit status, or -1 if it did not exit normally
    std::string out, err;
};

// Runs a launch to its end (at most ten minutes) with its standard output and error caught;
// the launch's own out and err are not used.
inline runresult runtoend(launch l) {
    const tempdir caught;
    const auto outp = caught.at("out"), errp = caught.at("err");
    l.out = ::open(outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    l.err = ::open(errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    runresult r;
    if (l.out >= 0 && l.err >= 0)
        if (const pid_t pid = start(l); pid > 0)
            r.status = waitfor(pid, std::chrono::minutes(10)).status;
    if (l.out >= 0) ::close(l.out);
    if (l.err >= 0) ::close(l.err);
    r.out = slurp(outp);
    r.err = slurp(errp);
    return r;
}

// Runs the program with the arguments and the environment, minus any variable named in unset,
// plus the NAME=VALUE entries of set.
inline runresult runpixelwall(const std::vector<std::string>& args,
                              const std::vector<std::string>& unset = {},
                              const std::vector<std::string>& set = {}) {
    launch l;
    l.args = args;
    l.unset = unset;
    l.env = set;
    // The player's own settings file has no say in a test, unless the test gives one.
    const tempdir noconfig;
    bool ownconfig = false;
    for (const auto& s : set) ownconfig |= s.rfind("XDG_CONFIG_HOME=", 0) == 0;
    if (!ownconfig) l.env.push_back("XDG_CONFIG_HOME=" + noconfig.path());
    return runtoend(l);
}

} // namespace pw::test
