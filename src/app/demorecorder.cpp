// SPDX-License-Identifier: MIT
#include "app/demorecorder.h"

#include <cstring>

#include "app/demo.h"
#include "hosts/common/quoted.h"

namespace pw {

namespace {

// Said once at the top of every recording, for whoever opens it in an editor.
constexpr const char* explanation =
    "# A pixelwall demo: the seed, every key that entered the keyboard buffer with the frame\n"
    "# at whose start it was waiting (a character in quotes, or its code), and the last frame.\n";

// Cheap enough to ask every frame that has keys waiting to be written.
std::time_t secondsnow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return ts.tv_sec;
}

} // namespace

bool demorecorder::open(const std::string& path, bool force, uint16_t seed, std::string& error) {
    if (!out.open(path, force, error)) {
        error = out.existed() ? quotedpath(path) + " already exists: --force records over it"
                              : "cannot record into " + quotedpath(path) + ": " + error;
        return false;
    }
    std::FILE* f = out.stream();
    char line[demolinesize];
    std::fwrite(line, 1, formatheader(line), f);
    std::fputs(explanation, f);
    std::fwrite(line, 1, formatseed(line, seed), f);
    std::fflush(f);
    used = 0;
    lastwrite = secondsnow();
    return true;
}

void demorecorder::writepending() {
    std::fwrite(pending.data(), 1, used, out.stream());
    std::fflush(out.stream());
    used = 0;
    lastwrite = secondsnow();
}

void demorecorder::record(uint64_t frame, std::span<const uint8_t> keys) {
    for (const uint8_t key : keys) {
        if (used + demolinesize > pending.size()) writepending();
        used += formatkey(pending.data() + used, frame, key);
    }
    if (used > 0 && secondsnow() != lastwrite) writepending();
}

// Without --force the target was free when the game began; if something took the name
// meanwhile, it stays, and so does the recording under its temporary name.
bool demorecorder::finish(uint64_t lastframe, std::string& error) {
    if (!out.isopen()) return true;
    if (used + demolinesize > pending.size()) writepending();
    used += formatend(pending.data() + used, lastframe);
    writepending();
    return out.commit(error);
}

} // namespace pw
