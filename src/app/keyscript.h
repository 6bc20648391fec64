// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// Keys to type at the start of given frames, before the frame reads its key.
struct scriptedkey {
    uint64_t frame;
    uint8_t key;
};

// A key script: items F:KEYS separated by spaces. The characters of KEYS are typed, in order,
// at the start of frame F (F >= 1). In KEYS, \xHH is the byte HH and \\ a backslash; every
// other character is its own code. Items may come in any order; keys of one frame keep the
// order they were written in. On a malformed script, returns false and says why in error.
bool parsekeyscript(std::string_view text, std::vector<scriptedkey>& out, std::string& error);
// The same without the sort, for a list built from many scripts: sortkeys puts it in order once
// (keys of one frame keep the order they came in).
bool appendkeyscript(std::string_view text, std::vector<scriptedkey>& out, std::string& error);
void sortkeys(std::vector<scriptedkey>& keys);

// Walks a sorted list of keys frame by frame. The list stays its owner's.
class keyfeed {
  public:
    keyfeed() = default;
    explicit keyfeed(std::span<const scriptedkey> keys) : keys(keys) {}
    // Calls type(key) for every key of this frame. Frames must be asked for in rising order.
    template <class F> void typefor(uint64_t frame, F&& type) {
        while (next < keys.size() && keys[next].frame < frame) ++next;
        while (next < keys.size() && keys[next].frame == frame) type(keys[next++].key);
    }

  private:
    std::span<const scriptedkey> keys;
    size_t next = 0;
};

} // namespace pw
