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
// A seed: any whole number from 0 up. The game's own seed is its low 16 bits (so 0 to 65535 are
// the game's seeds as they are), and the draws of sticky actions and no-op starts follow from
// its low 64 bits.
struct seed {
    uint16_t game = 0;
    uint64_t key = 0;
    seed plus(uint64_t i) const {
        return {static_cast<uint16_t>(game + i), key + i}; // both wrap as the low bits of s + i
    }
};
seed toseed(pyb::handle value);
action toaction(pyb::handle value);
int toframeskip(pyb::handle value);
// Game counts, thread counts, indices: a whole number from lo to hi, else "what, not VALUE".
long long towhole(pyb::handle value, long long lo, long long hi, const char* what);
// Whether value is one whole number (an int, or a NumPy integer), not a sequence of them: a
// NumPy array has __index__ too.
bool islonewhole(pyb::handle value);
// A file's path: a str or an os.PathLike, with no NUL in it (the system would cut it there).
std::string topath(pyb::handle value);
// The settings of a Game or a VectorGame, checked.
struct settingargs {
    pyb::handle frameskip, maxframes, maxsteps, sticky, noopmax, walls;
};
settings tosettings(const settingargs& a);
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

// A fresh NumPy array of one game's picture of this kind (n games' with a batch size), for
// step() and reset() to hand out: nothing the game does later changes it.
pyb::array_t<uint8_t> freshpicture(picture kind, pyb::ssize_t batch = -1);

// A read-only NumPy array that holds these bytes: its base is not an array, so that its
// writeable flag cannot be set again.
pyb::array readonlyarray(std::vector<uint8_t> bytes, std::vector<pyb::ssize_t> shape,
                         pyb::dtype type);

// A read-only NumPy view of memory that base keeps alive.
pyb::array readonlyview(uint8_t* data, std::vector<pyb::ssize_t> shape,
                        std::vector<pyb::ssize_t> strides, pyb::handle base);

} // namespace pw::py
