// SPDX-License-Identifier: MIT
#pragma once
#include <csignal>

namespace pw {

// For the length of a run: SIGINT, SIGTERM and SIGHUP set stopsignal, through handlers that do
// not restart what they interrupt, so that a write blocked on a full pipe gives up; SIGPIPE is
// ignored, so that a closed pipe is a failed write the run can end on. A signal the caller
// ignored (nohup) stays ignored, and the caller's handling of each comes back afterwards.
class stopsignals {
  public:
    stopsignals();
    ~stopsignals();
    stopsignals(const stopsignals&) = delete;
    stopsignals& operator=(const stopsignals&) = delete;

  private:
    struct sigaction saved[4];
};

// For the length of a scope: the stop signals wait, and arrive when it ends. A library that is
// opening a window or a sound device does not expect its system calls to be interrupted, and
// can fail instead of retrying; the stop then comes between frames, as any other stop does.
// But a library can also wait for ever (an X server that takes the connection and never
// answers): a stop that the scope has not let through within 0.8 s ends the run there,
// as a lost display does (endrunnow), with the stop's status.
class heldsignals {
  public:
    heldsignals();
    ~heldsignals();
    heldsignals(const heldsignals&) = delete;
    heldsignals& operator=(const heldsignals&) = delete;

    // How long a stop may wait for the scope to end: longer than a window takes to open on a
    // busy machine, short enough that a stop still feels at once.
    static constexpr int grace_ms = 800;

  private:
    sigset_t before;
    struct watch;
    watch* watcher = nullptr;
};

// The exit status of a run stopped by this signal: 128 + its number, as a shell reports a
// process that the signal ended.
inline int stoppedstatus(int signal) {
    return 128 + signal;
}

} // namespace pw
