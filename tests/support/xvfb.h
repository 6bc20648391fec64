// SPDX-License-Identifier: MIT
#pragma once
// An X server of the test's own (Xvfb) for the life of the object, started through the one
// launcher, on a display number of the range PIXELWALL_TEST_DISPLAYS gives ("FIRST-LAST"), so
// that two runs of the tests on one machine never meet; without it, on the first number free.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "support/launch.h"

namespace pw::test {

// The display numbers the tests may use, from PIXELWALL_TEST_DISPLAYS; {-1, -1} when it is not
// set (any free number), and error set when it is set but not FIRST-LAST.
inline std::pair<int, int> testdisplays(std::string& error) {
    const char* v = std::getenv("PIXELWALL_TEST_DISPLAYS");
    if (!v || !*v) return {-1, -1};
    int first = -1, last = -1, used = 0;
    if (std::sscanf(v, "%d-%d%n", &first, &last, &used) != 2 || v[used] != '\0' || first < 0 ||
        last < first || last > 65535) {
        error = std::string("PIXELWALL_TEST_DISPLAYS is '") + v +
                "', not a range of display numbers such as 100-199";
        return {-1, -1};
    }
    return {first, last};
}

class xvfb {
  public:
    explicit xvfb(const std::string& screensize = "1024x768x24") {
        const auto [first, last] = testdisplays(error);
        if (!error.empty()) return;
        for (int n = first; n <= last && display.empty(); ++n) startone(screensize, n);
        if (display.empty() && error.empty())
            error = first < 0 ? "Xvfb did not start"
                              : "no display from " + std::to_string(first) + " to " +
                                    std::to_string(last) + " was free for Xvfb";
    }
    ~xvfb() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitfor(pid, std::chrono::seconds(5));
    }
    xvfb(const xvfb&) = delete;
    xvfb& operator=(const xvfb&) = delete;

    std::string display; // ":N", empty when no server started
    std::string error;   // why not

  private:
    // Xvfb on display n (on one it picks itself for n < 0), which writes its number on the pipe
    // once it takes clients; one whose number is taken ends at once, and closes the pipe.
    void startone(const std::string& screensize, int n) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        launch l;
        l.program = "Xvfb";
        l.target = false;
        if (n >= 0) l.args.push_back(":" + std::to_string(n));
        // -noreset: by default an Xvfb resets itself when its last client goes, and a game
        // started in that moment cannot reach it.
        l.args.insert(l.args.end(), {"-displayfd", "1", "-screen", "0", screensize, "-nolisten",
                                     "tcp", "-noreset"});
        l.out = fds[1];
        pid = start(l);
        close(fds[1]);
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid > 0 && got.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[16];
            const ssize_t r = read(fds[0], buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, static_cast<std::size_t>(r));
        }
        close(fds[0]);
        if (got.size() > 1 && got.back() == '\n') {
            display = ":" + got.substr(0, got.size() - 1);
        } else if (pid > 0) {
            kill(pid, SIGTERM);
            waitfor(pid, std::chrono::seconds(5));
            pid = -1;
        }
    }

    pid_t pid = -1;
};

} // namespace pw::test
