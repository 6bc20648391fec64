// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the demo reader. Whatever a file holds, the reader must answer
// without crashing, and what it accepts must be a demo that replays: keys in frame order,
// within the limits, and the same demo again when written out and read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/demo.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pw::demo d;
    pw::demoerror error;
    if (!pw::parsedemo(text, d, error)) {
        require(error.line >= 1 && !error.what.empty());
        require(error.line <=
                1 + static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')));
        require(error.what.find('\n') == std::string::npos);
        return 0;
    }
    require(d.lastframe >= 1 && d.lastframe <= pw::demomaxframe);
    uint64_t previous = 1;
    for (const auto& k : d.keys) {
        require(k.frame >= previous && k.frame <= d.lastframe);
        previous = k.frame;
    }
    pw::demo again;
    require(pw::parsedemo(pw::formatdemo(d), again, error));
    require(again.seed == d.seed && again.lastframe == d.lastframe &&
            again.keys.size() == d.keys.size());
    for (size_t i = 0; i < d.keys.size(); ++i)
        require(again.keys[i].frame == d.keys[i].frame && again.keys[i].key == d.keys[i].key);
    return 0;
}
