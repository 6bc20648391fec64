// SPDX-License-Identifier: MIT
#pragma once
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pictures.h"
#include "session.h"

namespace pw::py {

namespace pyb = pybind11;

// What Python hands in, checked: anything out of range is a ValueError that says what is
// allowed, never a value quietly wrapped or clipped.
uint16_t toseed(pyb::handle value);
action toaction(pyb::handle value);
int toframeskip(pyb::handle value);
uint64_t tomaxframes(pyb::handle value);
picture topicture(const std::string& name);
const char* picturename(picture kind);
// The picture's shape for one game.
std::vector<pyb::ssize_t> pictureshape(picture kind);
// Key codes from a str (each character a code 0 to 255) or bytes.
std::string tokeycodes(pyb::handle value);

// The seeds of the games that reset() starts without being given one: a sequence drawn from
// the last seed given (or from the system's entropy), so a run started from one seed is the
// same run every time.
class seedsequence {
  public:
    void restart(uint64_t from) { state = from; }
    void restartrandomly();
    uint16_t next();

  private:
    uint64_t state = 0;
};

// A read-only NumPy view of memory that base keeps alive.
pyb::array readonlyview(uint8_t* data, std::vector<pyb::ssize_t> shape,
                        std::vector<pyb::ssize_t> strides, pyb::handle base);

} // namespace pw::py
