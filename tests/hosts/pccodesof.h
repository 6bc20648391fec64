// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "hosts/common/pckeys.h"

namespace pw::test {

// The three shapes of a key press as the PC's getch gave it, for tables of expected codes.
inline pccodes none() {
    return {};
}
inline pccodes one(int c) {
    return {1, {static_cast<uint8_t>(c), 0}};
}
inline pccodes two(int scan) {
    return {2, {0, static_cast<uint8_t>(scan)}};
}

} // namespace pw::test
