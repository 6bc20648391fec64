#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/gamestate.h"

namespace pw {

// One JSON object per frame that ran, written when the frame ends. The buffered stream is set
// up once, so writing a frame's line allocates nothing.
class tracewriter {
  public:
    ~tracewriter();
    bool open(const std::string& path, std::string& error);
    void write(uint64_t frame, frameoutcome outcome, const gamestate& g);
    // Flushes and closes; false (with the reason) if anything could not be written.
    bool close(std::string& error);
    bool isopen() const { return file != nullptr; }

  private:
    std::FILE* file = nullptr;
    std::string path;
};

const char* outcomename(frameoutcome o);

} // namespace pw
