// SPDX-License-Identifier: MIT
#pragma once
// Starts the built pixelwall as a process of its own, with chosen standard streams and user,
// for the tests of how a run ends and of what it may write.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pw::test {

// How a process ended.
struct ending {
    int status = -1; // its exit status, -1 if it did not exit
    int signal = 0;  // the signal that ended it, 0 if none did
};

// What runs a program built for the target on this machine: in a cross build the build's
// emulator (CMAKE_CROSSCOMPILING_EMULATOR, its words apart), as ctest runs the test programs;
// natively nothing. There is no binfmt_misc to run another CPU's program by itself.
inline std::vector<std::string> emulator() {
    std::vector<std::string> words;
#ifdef PIXELWALL_EMULATOR
    std::istringstream in(PIXELWALL_EMULATOR);
    for (std::string w; in >> w;) words.push_back(w);
#endif
    return words;
}

struct launch {
    std::vector<std::string> args;   // after the program's name
    std::vector<std::string> prefix; // a command that runs the program (setpriv ...)
    std::string program = PIXELWALL_BINARY;
    bool target = true; // the program is built for the target (not a tool such as head or sh)
    int in = -1, out = -1, err = -1; // descriptors for the standard streams; -1: /dev/null
    std::vector<std::string> env;    // NAME=VALUE in place of this process's NAME
    std::vector<std::string> unset;  // NAMEs of this process's environment it does not get
    std::string cwd;                 // the folder it starts in; empty: this process's
};

inline pid_t start(const launch& l) {
    std::vector<std::string> argstore = l.prefix;
    if (l.target)
        for (auto& w : emulator()) argstore.push_back(w);
    argstore.push_back(l.program);
    argstore.insert(argstore.end(), l.args.begin(), l.args.end());
    std::vector<char*> argv;
    for (auto& a : argstore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envstore;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        bool replaced = false;
        for (const auto& mine : l.env)
            replaced |= kv.substr(0, kv.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
        for (const auto& name : l.unset) replaced |= kv.rfind(name + "=", 0) == 0;
        if (!replaced) envstore.push_back(kv);
    }
    envstore.insert(envstore.end(), l.env.begin(), l.env.end());
    std::vector<char*> envp;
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

} // namespace pw::test
