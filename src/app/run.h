// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <memory>

#include "app/options.h"
#include "hosts/gamehost.h"

namespace pw {

// Makes the host a run plays on, given the keyboard its player types into, or says why it
// cannot (one line on standard error) and gives nullptr.
using hostmaker = std::function<std::unique_ptr<gamehost>(keyboard&)>;

// Plays one game as the options say: the seed, scripted or recorded keys, the frame limit, the
// trace, the screenshot and the recording. Every file is checked before the host is made, so a
// bad file never flashes a window open. Returns the program's exit status: 0 for a run that
// ended by itself, q, its frame limit or a closed window; 128 + the signal's number for one
// stopped by SIGINT, SIGTERM or SIGHUP, and 141 (as for SIGPIPE) for one whose output pipe was
// closed; 1 when the host could not be made or a file could not be written at the end; 2 for a
// bad demo or a file that cannot be written, found before anything starts.
int rungame(const options& opt, const hostmaker& makehost);
// The same on a host that the caller owns (tests, benchmarks).
int rungame(const options& opt, gamehost& h);

} // namespace pw
