// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/outputfile.h"
#include "app/traceline.h"
#include "game/gamestate.h"

namespace pw {

// One JSON object per frame that ran, written when the frame ends. The buffered stream is set
// up once, so writing a frame's line allocates nothing; the trace is put in place when the run
// ends (or streamed straight into a pipe, a terminal or standard output, named -).
class tracewriter {
  public:
    bool open(const std::string& path, std::string& error);
    void write(uint64_t frame, frameoutcome outcome, const gamestate& g);
    // Flushes, closes and puts the trace in place; false (with the reason) on failure.
    bool close(std::string& error) { return out.commit(error); }
    bool isopen() const { return out.isopen(); }
    // The reader of a pipe being traced into went away, or a stop cut a write into it.
    bool cut() const { return out.cut(); }
    bool readergone() const { return out.readergone(); }
    void discard() { out.discard(); }

  private:
    outputfile out;
};

} // namespace pw
