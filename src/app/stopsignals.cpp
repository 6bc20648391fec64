// SPDX-License-Identifier: MIT
#include "app/stopsignals.h"

#include <pthread.h>

#include <iterator>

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
    struct sigaction stop {};
    stop.sa_handler = onstop;
    stop.sa_flags = 0; // no SA_RESTART
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop.sa_mask, sig);
    struct sigaction ignore {};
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

heldsignals::heldsignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
}

heldsignals::~heldsignals() {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace pw
