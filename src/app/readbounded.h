// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>

namespace pw {

// How long a pipe, a terminal or a device that a file is read from may give nothing before it
// is given up: a named pipe that nobody writes into would otherwise be waited on for ever.
inline constexpr int silencemost_ms = 5000;

// Reads a descriptor to its end into text, at most most + 1 bytes (one byte over the limit
// says that there is more than the limit). 0 when all was read; else the errno of what went
// wrong: EINTR for a stop signal that came meanwhile, ETIMEDOUT for silencemost_ms without a
// byte.
int readbounded(int fd, std::size_t most, std::string& text);

} // namespace pw
