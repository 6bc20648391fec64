// SPDX-License-Identifier: MIT
#include "app/demo.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "hosts/common/quoted.h"
#include "hosts/common/wholenumber.h"

namespace pw {

namespace {

// A key is its code, or a printable character between single quotes.
bool keycode(std::string_view text, uint8_t& out) {
    // The quotes tell a digit key from a code: '7' is the character, code 55, while a bare 7 is
    // code 7.
    if (text.size() == 3 && text[0] == '\'' && text[2] == '\'') {
        const auto c = static_cast<unsigned char>(text[1]);
        if (c <= 32 || c >= 127) return false;
        out = c;
        return true;
    }
    uint64_t v = 0;
    if (!wholenumber<uint64_t>(text, 0, 255, v)) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// The fields of a line, up to the comment. Only the first few are kept; count says how many
// there were.
struct fields {
    std::array<std::string_view, 3> at;
    size_t count = 0;
};

fields split(std::string_view line) {
    fields f;
    size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ' || line[pos] == '\t') {
            ++pos;
            continue;
        }
        // Tested only where a field would begin, so the quoted key in "key 12 '#'" is kept whole.
        if (line[pos] == '#') break;
        size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // The count goes on past the array, so "key 12 32 5" gives 4 and is refused by key()
        // instead of losing its last field unnoticed.
        if (f.count < f.at.size()) f.at[f.count] = line.substr(pos, end - pos);
        ++f.count;
        pos = end;
    }
    return f;
}

const std::string frameshape = "a whole number from 1 to " + std::to_string(demomaxframe);

class reader {
  public:
    explicit reader(demo& out) : d(out) {}

    // One line; returns an error text, or empty.
    std::string line(uint64_t number, std::string_view text) {
        const fields f = split(text);
        // Comes before the test for blank lines: the header must be the very first line, with no
        // blank or comment line above it.
        if (number == 1) return header(f);
        // Comes before the test of ended, so blank lines and comments may still follow the end
        // line.
        if (f.count == 0) return {};
        if (ended) return "a record after the end line";
        const auto kind = f.at[0];
        if (kind == "seed") return seed(f);
        if (kind == "key") return key(f);
        if (kind == "end") return end(f);
        return "unknown record " + quoted(kind) + ": lines are seed, key or end";
    }

    // After the last line.
    std::string finish() {
        if (!seen) return "the demo has no seed line";
        if (!ended) {
            // With keys at frames 12 and 40 and no end line, the last frame is 40; with no key at
            // all it is 1, the lowest frame a file may name.
            d.lastframe = lastkeyframe > 0 ? lastkeyframe : 1;
            d.cut = true;
        }
        return {};
    }

  private:
    static std::string header(const fields& f) {
        const std::string expected = std::string(demoformat) + " " + std::to_string(demoversion);
        uint64_t version = 0;
        // A number that can be read but is another version, as in "pixelwall-demo 2", passes here
        // and gets the more exact message below.
        if (f.count != 2 || f.at[0] != demoformat ||
            !wholenumber<uint64_t>(f.at[1], 0, 1000000, version))
            return "not a pixelwall demo: the first line must be '" + expected + "'";
        if (version != demoversion)
            return "unknown demo version " + std::to_string(version) + ": this pixelwall reads '" +
                   expected + "'";
        return {};
    }

    std::string seed(const fields& f) {
        if (seen) return "a second seed line";
        uint64_t v = 0;
        if (f.count != 2 || !wholenumber<uint64_t>(f.at[1], 0, 65535, v))
            return "'seed' takes one whole number from 0 to 65535";
        d.seed = static_cast<uint16_t>(v);
        seen = true;
        return {};
    }

    std::string key(const fields& f) {
        if (f.count != 3) return "'key' takes a frame and a key";
        if (!seen) return "a key before the seed line";
        uint64_t frame = 0;
        if (!wholenumber<uint64_t>(f.at[1], 1, demomaxframe, frame))
            return "frame " + quoted(f.at[1]) + " is not " + frameshape;
        // Equal frames pass, so several keys can share a frame and stay in file order. Readers of
        // d.keys can rely on frames that never go down.
        if (frame < lastkeyframe)
            return "frame " + std::to_string(frame) + " comes after frame " +
                   std::to_string(lastkeyframe) + ": keys go in frame order";
        uint8_t k = 0;
        if (!keycode(f.at[2], k))
            return "key " + quoted(f.at[2]) +
                   " is not a code from 0 to 255 or a printable character in quotes";
        d.keys.push_back({frame, k});
        lastkeyframe = frame;
        return {};
    }

    std::string end(const fields& f) {
        if (f.count != 2) return "'end' takes the number of the last frame";
        if (!seen) return "the end line before the seed line";
        uint64_t frame = 0;
        if (!wholenumber<uint64_t>(f.at[1], 1, demomaxframe, frame))
            return "frame " + quoted(f.at[1]) + " is not " + frameshape;
        // The last frame may equal that of the last key: "end 12" is accepted after a key at frame
        // 12.
        if (frame < lastkeyframe)
            return "the last frame " + std::to_string(frame) + " comes before a key at frame " +
                   std::to_string(lastkeyframe);
        d.lastframe = frame;
        ended = true;
        return {};
    }

    demo& d;
    bool seen = false;
    bool ended = false;
    // Zero stands for no key yet: frames start at 1, so the first key passes the order test.
    uint64_t lastkeyframe = 0;
};

// snprintf returns a negative number on failure; cast directly, it would become a huge length for
// the caller's append.
size_t put(int n) {
    return n > 0 ? static_cast<size_t>(n) : 0;
}

} // namespace

bool parsedemo(std::string_view text, demo& out, demoerror& error) {
    if (text.size() > demomaxbytes) {
        // The line reported is the one where the limit falls: the newlines within the first
        // demomaxbytes bytes, plus one.
        error = {
            static_cast<uint64_t>(std::count(text.begin(), text.begin() + demomaxbytes, '\n')) + 1,
            "the file is larger than " + std::to_string(demomaxbytes >> 20) + " MiB"};
        return false;
    }
    // Filled apart from out, which is assigned only once the whole text has been accepted, so a
    // failed read leaves the caller's demo as it was.
    demo d;
    reader r(d);
    uint64_t number = 0;
    size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // An empty file still has a first line, and it is not the header.
    do {
        ++number;
        const size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        // Without a final newline pos goes one past the size; with one it equals the size. Both
        // end the loop, so a closing newline does not count as one more, empty line.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        if (line.size() > demomaxline) {
            error = {number,
                     "the line is longer than " + std::to_string(demomaxline) + " characters"};
            return false;
        }
        // split() parts fields at spaces and tabs only, so a carriage return left here would stick
        // to the last field and spoil its number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // written on DOS
        if (std::string what = r.line(number, line); !what.empty()) {
            error = {number, std::move(what)};
            return false;
        }
    } while (pos < text.size());
    if (std::string what = r.finish(); !what.empty()) {
        // number is still that of the last line read, which is where a missing seed is reported.
        error = {number, std::move(what)};
        return false;
    }
    out = std::move(d);
    return true;
}

size_t formatheader(char* buf) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    return put(std::snprintf(buf, demolinesize, "%.*s %d\n", static_cast<int>(demoformat.size()),
                             demoformat.data(), demoversion));
}

size_t formatseed(char* buf, uint16_t seed) {
    return put(std::snprintf(buf, demolinesize, "seed %u\n", static_cast<unsigned>(seed)));
}

size_t formatkey(char* buf, uint64_t frame, uint8_t key) {
    const auto f = static_cast<unsigned long long>(frame);
    // The same range that keycode() accepts in quotes: 108 is written as 'l', but a space as 32,
    // because split() would cut a quoted space in two. The longest line, with a 20-digit frame, is
    // 29 characters and fits demolinesize.
    if (key > 32 && key < 127)
        return put(std::snprintf(buf, demolinesize, "key %llu '%c'\n", f, key));
    return put(std::snprintf(buf, demolinesize, "key %llu %u\n", f, static_cast<unsigned>(key)));
}

size_t formatend(char* buf, uint64_t lastframe) {
    return put(
        std::snprintf(buf, demolinesize, "end %llu\n", static_cast<unsigned long long>(lastframe)));
}

std::string formatdemo(const demo& d) {
    std::string text;
    char line[demolinesize];
    // The formatter runs while the arguments are evaluated, so line is already filled when append
    // reads it, and one buffer serves every record.
    text.append(line, formatheader(line));
    text.append(line, formatseed(line, d.seed));
    for (const auto& k : d.keys) text.append(line, formatkey(line, k.frame, k.key));
    // Written even when d.cut is set, so a cut demo that is formatted and read again comes back as
    // a complete one.
    text.append(line, formatend(line, d.lastframe));
    return text;
}

} // namespace pw
