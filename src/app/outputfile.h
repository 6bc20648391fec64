// SPDX-License-Identifier: MIT
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/fdstream.h"
#include "app/outputtarget.h"

namespace pw {

// A file that a run writes, put in place only when the run ends; a run that fails or never
// finishes leaves whatever was there, and no temporary file.
//
// A new file, or one that may be replaced, is streamed into a temporary file beside it (made
// private, then given the old file's mode and, where the user may, its owner) and renamed over
// the name at the end. A file that renaming would not keep whole, one with more than one name
// (hard links) or one in a folder where the user may not replace it (the folder is not theirs
// to write, or it is sticky and neither it nor the file is theirs), is staged in a hidden
// temporary file and copied into the file at the end. A pipe, a terminal, a device or
// standard output is written straight into: there is nothing to keep, and renaming over it
// would replace the device itself.
//
// A file the user may not write is refused, as the shell's > would refuse it, and so is one
// that nobody may write (mode bits without any w): for root too, who may write anything, so
// that a file made read-only on purpose is not silently replaced.
class outputfile {
  public:
    // replace: whether an existing file may be replaced (otherwise refused, and existed() says
    // so); a file that takes the name while the run goes on is kept too. On failure, why says
    // why (the caller names the file).
    bool open(const std::string& path, bool replace, std::string& why);
    bool isopen() const { return file != nullptr; }
    std::FILE* stream() const { return file; }
    // After a refused open: the name was an existing file that may not be replaced.
    bool existed() const { return foundexisting; }
    // Its reader went away (a closed pipe) or a stop signal cut a write into a pipe: the run
    // ends, and what was not written is not an error.
    bool cut() const { return sink.error == EPIPE || sink.error == EINTR; }
    bool readergone() const { return sink.error == EPIPE; }
    // The errno of the first failed write, 0 while all went well.
    int failure() const { return sink.error; }

    // Flushes, closes and puts the file in place; false with the reason on failure.
    bool commit(std::string& error);
    // Closes and removes the temporary file, leaving the target as it was.
    void discard();

    outputfile() = default;
    outputfile(const outputfile&) = delete;
    outputfile& operator=(const outputfile&) = delete;
    ~outputfile() { discard(); }

  private:
    bool opentemp(std::string& why);
    bool openstaging(std::string& why);
    bool copystaging();
    void closeall();

    std::FILE* file = nullptr;
    fdsink sink;
    outputtarget target;
    int inplace = -1;    // the file itself, when the staged copy goes into it at the end
    std::string temp;    // the temporary file beside the target, if one was made
    std::string staging; // the folder of the hidden copy, if the file is written in place
    bool replace = true;
    bool foundexisting = false;
};

// Whether two of a run's file names could name one file: the same folder and name, with links
// followed, or the same file, pipe or device.
bool samefile(const std::string& a, const std::string& b);

} // namespace pw
