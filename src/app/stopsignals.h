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

// The exit status of a run stopped by this signal: 128 + its number, as a shell reports a
// process that the signal ended.
inline int stoppedstatus(int signal) {
    return 128 + signal;
}

} // namespace pw
