// SPDX-License-Identifier: MIT
#pragma once

namespace pw::test {

// The number of times the test program has called operator new so far.
long allocationcount();

} // namespace pw::test
