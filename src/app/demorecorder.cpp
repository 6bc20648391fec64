// SPDX-License-Identifier: MIT
#include "app/demorecorder.h"

#include <sys/stat.h>

#include "app/demo.h"

namespace pw {

namespace {

// Said once at the top of every recording, for whoever opens it in an editor.
constexpr const char* explanation =
    "# A pixelwall demo: the seed, every key that entered the keyboard buffer with the frame\n"
    "# at whose start it was waiting (a character in quotes, or its code), and the last frame.\n";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

bool demorecorder::open(const std::string& path, bool force, uint16_t seed, std::string& error) {
    if (!force && exists(path)) {
        error = "'" + path + "' already exists: --force records over it";
        return false;
    }
    if (!out.open(path, force, error)) {
        error = "cannot record into '" + path + "': " + error;
        return false;
    }
    std::FILE* f = out.stream();
    char line[demolinesize];
    std::fwrite(line, 1, formatheader(line), f);
    std::fputs(explanation, f);
    std::fwrite(line, 1, formatseed(line, seed), f);
    watch.reset();
    return true;
}

void demorecorder::recordnew(const keyboard& kbd, uint64_t frame) {
    char line[demolinesize];
    watch.take(
        kbd, [&](uint8_t key) { std::fwrite(line, 1, formatkey(line, frame, key), out.stream()); });
}

// Without --force the target was free when the game began; if something took the name
// meanwhile, it stays, and so does the recording under its temporary name.
bool demorecorder::finish(uint64_t lastframe, std::string& error) {
    if (!out.isopen()) return true;
    char line[demolinesize];
    std::fwrite(line, 1, formatend(line, lastframe), out.stream());
    return out.commit(error);
}

} // namespace pw
