// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>

#include "app/outputfile.h"

namespace pw {

// Writes a demo while the game runs. The recording goes into a temporary file next to the
// target, through a buffer set up once, so that a frame's keys cost no allocation; finish
// writes the last frame and renames the file into place, so that the target is only ever a
// whole demo. Whole lines reach the temporary file at least once a second, so that even a run
// killed outright leaves every key but the last second's there, readable as a cut demo.
class demorecorder {
  public:
    // Starts a recording of the game with this seed. An existing file is refused unless force
    // is set; it is left as it was.
    bool open(const std::string& path, bool force, uint16_t seed, std::string& error);
    bool isopen() const { return out.isopen(); }
    // The reader of a pipe being recorded into went away, or a stop cut a write into it.
    bool cut() const { return out.cut(); }
    bool readergone() const { return out.readergone(); }
    void discard() { out.discard(); }

    // At the start of each frame: writes down the keys that entered the buffer for it.
    void record(uint64_t frame, std::span<const uint8_t> keys);

    // Writes the last frame and puts the demo in place; false with the reason on failure.
    bool finish(uint64_t lastframe, std::string& error);

  private:
    void writepending();

    outputfile out;
    std::array<char, 4096> pending; // whole lines not yet written
    size_t used = 0;
    std::time_t lastwrite = 0; // the coarse monotonic second of the last write
};

} // namespace pw
