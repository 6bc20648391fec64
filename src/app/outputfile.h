// SPDX-License-Identifier: MIT
#pragma once
#include <cstdio>
#include <string>

namespace pw {

// A file that a run writes. It is streamed into a temporary file beside the target, through a
// buffer set up once, and put in place when the run ends; a run that fails or never finishes
// leaves whatever was there. A target that exists and is not a regular file (a terminal, a
// pipe, /dev/null) is written straight into: there is nothing there to keep, and renaming over
// it would replace the device itself.
class outputfile {
  public:
    // replace: whether an existing file may be replaced; without it, a file that takes the name
    // while the run goes on is kept too. On failure, error says why (the caller names the file).
    bool open(const std::string& path, bool replace, std::string& why);
    bool isopen() const { return file != nullptr; }
    std::FILE* stream() const { return file; }
    const std::string& path() const { return target; }

    // Flushes, closes and puts the file in place; false with the reason on failure.
    bool commit(std::string& error);
    // Closes and removes the temporary file, leaving the target as it was.
    void discard();

    outputfile() = default;
    outputfile(const outputfile&) = delete;
    outputfile& operator=(const outputfile&) = delete;
    ~outputfile() { discard(); }

  private:
    std::FILE* file = nullptr;
    std::string target, temp; // temp is empty when writing straight into the target
    bool replace = true;
};

// Whether an output file could overwrite an existing one: two names for the same file.
bool samefile(const std::string& a, const std::string& b);

} // namespace pw
