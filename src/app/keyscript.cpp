// SPDX-License-Identifier: MIT
#include "app/keyscript.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "hosts/common/quoted.h"

namespace pw {

namespace {

// Turns the text of a key script into a list of frame and key pairs. appendkeyscript splits the
// text at spaces and hands each item to parseitem, which checks the frame number, decodes escapes
// with hexdigit and adds one entry per key. parsekeyscript also sorts the list; a caller that
// appends several scripts must call sortkeys itself before the list is walked frame by frame.
int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseitem(std::string_view item, std::vector<scriptedkey>& out, std::string& error) {
    // Only the first colon divides the item, so 1:: types a colon at frame 1.
    const auto colon = item.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = "key item " + quoted(item) + " is not FRAME:KEYS";
        return false;
    }
    uint64_t frame = 0;
    const auto num = item.substr(0, colon);
    const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), frame);
    if (ec == std::errc::result_out_of_range) {
        error = "key item " + quoted(item) + " has a frame number too large (at most " +
                std::to_string(UINT64_MAX) + ")";
        return false;
    }
    // from_chars stops at the first character it cannot use, so the test of end refuses 12a:k
    // instead of reading it as frame 12. Frame 0 is refused because frames count from 1.
    if (ec != std::errc() || end != num.data() + num.size() || frame < 1) {
        error = "key item " + quoted(item) + " needs a frame number of 1 or more";
        return false;
    }
    const auto keys = item.substr(colon + 1);
    if (keys.empty()) {
        error = "key item " + quoted(item) + " has no keys";
        return false;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        uint8_t key = static_cast<uint8_t>(keys[i]);
        if (keys[i] == '\\') {
            if (i + 1 < keys.size() && keys[i + 1] == '\\') {
                key = '\\';
                i += 1;
            } else if (i + 3 < keys.size() && keys[i + 1] == 'x' && hexdigit(keys[i + 2]) >= 0 &&
                       hexdigit(keys[i + 3]) >= 0) {
                // \x6b gives 6 * 16 + 11 = 107, the code of k. The 3 added to i and the loop's own
                // step together pass all four characters.
                key = static_cast<uint8_t>(hexdigit(keys[i + 2]) * 16 + hexdigit(keys[i + 3]));
                i += 3;
            } else {
                error = "key item " + quoted(item) + " has a '\\' that is not \\\\ or \\xHH";
                return false;
            }
        }
        out.push_back({frame, key});
    }
    return true;
}

} // namespace

void sortkeys(std::vector<scriptedkey>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const scriptedkey& a, const scriptedkey& b) { return a.frame < b.frame; });
}

bool appendkeyscript(std::string_view text, std::vector<scriptedkey>& out, std::string& error) {
    // Items gather here first, so that a malformed one leaves out as it was, even after good ones.
    std::vector<scriptedkey> keys;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const auto end = std::min(text.find(' ', pos), text.size());
        if (!parseitem(text.substr(pos, end - pos), keys, error)) return false;
        pos = end;
    }
    out.insert(out.end(), keys.begin(), keys.end());
    return true;
}

bool parsekeyscript(std::string_view text, std::vector<scriptedkey>& out, std::string& error) {
    if (!appendkeyscript(text, out, error)) return false;
    sortkeys(out);
    return true;
}

} // namespace pw
