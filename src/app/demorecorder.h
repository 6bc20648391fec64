// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/keywatch.h"
#include "app/outputfile.h"
#include "platform/keyboard.h"

namespace pw {

// Writes a demo while the game runs. The recording goes into a temporary file next to the
// target, through a buffer set up once, so that a frame's keys cost no allocation; finish
// writes the last frame and renames the file into place, so that the target is only ever a
// whole demo. A recording that is never finished leaves nothing behind.
class demorecorder {
  public:
    // Starts a recording of the game with this seed. An existing target is refused unless force
    // is set; it is left as it was.
    bool open(const std::string& path, bool force, uint16_t seed, std::string& error);
    bool isopen() const { return out.isopen(); }

    // At the start of a frame: writes down the keys that entered the buffer since the last look.
    void recordnew(const keyboard& kbd, uint64_t frame);

    // Writes the last frame and puts the demo in place; false with the reason on failure.
    bool finish(uint64_t lastframe, std::string& error);

  private:
    outputfile out;
    keywatch watch;
};

} // namespace pw
