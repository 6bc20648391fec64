// SPDX-License-Identifier: MIT
#pragma once

namespace pw {

// For the length of a scope, standard error goes nowhere: the audio libraries report a missing
// device at length there, and the game says it in one line of its own.
class quietstderr {
  public:
    quietstderr();
    ~quietstderr();
    quietstderr(const quietstderr&) = delete;
    quietstderr& operator=(const quietstderr&) = delete;

  private:
    int saved = -1;
};

} // namespace pw
