// SPDX-License-Identifier: MIT
#include "app/stopsignals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <iterator>
#include <optional>
#include <thread>

#include "hosts/endrun.h"

namespace pw {

namespace {

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

pthread_t runthread;

// Only the run's own thread is woken from a blocked write, so a signal that a library's thread
// (sound, display) took is passed on to it.
extern "C" void onstop(int sig) {
    stopsignal = sig;
    if (!pthread_equal(pthread_self(), runthread)) pthread_kill(runthread, sig);
}

} // namespace

stopsignals::stopsignals() {
    runthread = pthread_self();
    stopsignal = 0;
    struct sigaction stop = {};
    stop.sa_handler = onstop;
    stop.sa_flags = 0; // no SA_RESTART
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop.sa_mask, sig);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t i = 0; i < std::size(handled); ++i) {
        sigaction(handled[i], nullptr, &saved[i]);
        if (saved[i].sa_handler == SIG_IGN) continue;
        sigaction(handled[i], handled[i] == SIGPIPE ? &ignore : &stop, nullptr);
    }
}

stopsignals::~stopsignals() {
    for (size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &saved[i], nullptr);
}

// The watch over a held scope, on a thread of its own: it takes a stop signal that comes
// (every thread holds them now) and, if the scope has not ended within the grace, ends the run.
// Whichever of the scope's end and the watch's ending comes first wins, once.
struct heldsignals::watch {
    std::atomic<int> state{0}; // 0 held, 1 released by the scope, 2 taken by the watch
    std::thread thread;

    void run(const sigset_t stops) {
        const timespec step{0, 10 * 1000 * 1000};
        std::optional<std::chrono::steady_clock::time_point> came;
        while (state.load() == 0) {
            siginfo_t info;
            if (const int sig = sigtimedwait(&stops, &info, &step); sig > 0) stopsignal = sig;
            if (stopsignal == 0) continue;
            const auto now = std::chrono::steady_clock::now();
            if (!came) came = now;
            if (now - *came < std::chrono::milliseconds(grace_ms)) continue;
            int held = 0;
            if (!state.compare_exchange_strong(held, 2)) return;
            if (endrunnow) endrunnow();
            _exit(stoppedstatus(stopsignal));
        }
    }
};

heldsignals::heldsignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    watcher = new watch;
    watcher->thread = std::thread([w = watcher, stops] { w->run(stops); });
}

heldsignals::~heldsignals() {
    int held = 0;
    if (!watcher->state.compare_exchange_strong(held, 1)) {
        // The watch is ending the run: this thread only waits for the end.
        for (;;) pause();
    }
    watcher->thread.join();
    delete watcher;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace pw
