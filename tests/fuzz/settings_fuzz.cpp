// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the settings reader. Whatever a file holds, the reader must answer
// without crashing; a fault names the file and a line the text has, in one line with nothing
// that could upset a terminal; what it accepts is within every option's bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pw::options o;
    std::string fault;
    if (!pw::parsesettings(text, "fuzz.conf", o, fault)) {
        const std::string head = "fuzz.conf:";
        require(fault.starts_with(head));
        const std::size_t colon = fault.find(':', head.size());
        require(colon != std::string::npos);
        const long line = std::strtol(fault.c_str() + head.size(), nullptr, 10);
        require(line >= 1 && line <= 1 + std::count(text.begin(), text.end(), '\n'));
        for (const char c : fault)
            require(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127);
        return 0;
    }
    require(o.scale >= 0 && o.scale <= 16);
    require(o.fps >= 10 && o.fps <= 1000);
    require(o.volume >= 0 && o.volume <= 100);
    require(o.trace.empty() && o.record.empty() && o.replay.empty() && !o.seed && !o.headless);
    for (std::size_t i = 0; i < o.keymap.size(); ++i) {
        require(!o.keymap[i].name.empty());
        for (std::size_t j = 0; j < i; ++j) require(o.keymap[i].name != o.keymap[j].name);
    }
    return 0;
}
