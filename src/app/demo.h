// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyscript.h"

namespace pw {

// A demo: a game is fully given by its seed and the keys that entered its keyboard buffer, each
// with the frame at whose start it was waiting, so those and the last frame replay it exactly.
//
// The file is plain text, one record a line, so that a person can read and write one:
//
//   pixelwall-demo 1        the first line: the format and its version
//   seed 4711               the seed, 0 to 65535, once, before any key
//   key 12 'l'              a key at the start of frame 12: a printable character in quotes,
//   key 12 32               or its code, 0 to 255; keys of a frame in the order they entered
//   end 300                 the last frame, once, after every key
//
// A byte-order mark before the first line is skipped (editors on some systems write one).
// Blank lines are allowed, and a '#' at the start of a line or after a space or tab starts a
// comment that runs to the end of the line.
struct demo {
    uint16_t seed = 0;
    uint64_t lastframe = 0;
    std::vector<scriptedkey> keys; // in frame order
    // It has no end line: a recording cut short (killed, or the machine went down). It plays to
    // its last key, as far as the recording is known to have gone.
    bool cut = false;
};

inline constexpr std::string_view demoformat = "pixelwall-demo";
inline constexpr int demoversion = 1;
// Limits on what a file may hold, so that no file can make reading it slow or the replay
// endless: 16 MiB, lines of 1000 characters, frames up to a billion (over 190 days of play at
// 60 frames a second).
inline constexpr size_t demomaxbytes = size_t{16} << 20;
inline constexpr size_t demomaxline = 1000;
inline constexpr uint64_t demomaxframe = 1000000000;

// What is wrong with a demo and on which line (counted from 1).
struct demoerror {
    uint64_t line = 0;
    std::string what;
};

// Reads a demo from its text. On a bad file, returns false and fills error.
bool parsedemo(std::string_view text, demo& out, demoerror& error);

// Reads a demo file. On failure, returns false with one line in message: the file, the line
// number and what is wrong.
bool readdemo(const std::string& path, demo& out, std::string& message);

// The lines of a demo, each with its newline, into a buffer of demolinesize characters; they
// return the length. Recording formats into a fixed buffer so that writing allocates nothing.
inline constexpr size_t demolinesize = 64;
size_t formatheader(char* buf);
size_t formatseed(char* buf, uint16_t seed);
size_t formatkey(char* buf, uint64_t frame, uint8_t key);
size_t formatend(char* buf, uint64_t lastframe);

// The whole text of a demo, as a recording of it would be written.
std::string formatdemo(const demo& d);

} // namespace pw
