// SPDX-License-Identifier: MIT
#pragma once
#include <csignal>

namespace pw {

// Set by Ctrl+C, SIGTERM or SIGHUP: the run ends after the current frame, as after a quit, and
// a host stops waiting, so that a win sweep under way is not sat out.
inline volatile std::sig_atomic_t stopsignal = 0;

} // namespace pw
