// SPDX-License-Identifier: MIT
#pragma once

namespace pw {

// Puts /dev/null on each of standard input, output and error that the program was started
// without (`>&-`): otherwise the first file the run opens takes that number, and whatever is
// written to standard output or error (a trace to -, a message) lands in it. Called first.
void fillstandardstreams();

} // namespace pw
