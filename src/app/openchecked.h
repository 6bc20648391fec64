// SPDX-License-Identifier: MIT
#pragma once
#include <sys/stat.h>

#include <string>

namespace pw {

// Opens a name that has just been looked at as what was found there, and as nothing else.
// Between the look and the open another process may rename something over the name: a link to
// a file of its choosing, a pipe that never answers, a device. So the open never follows a link
// that the look did not follow (follow false: the look found no link there), never waits (a
// pipe without its other end, a device that waits for a line), and then compares what it
// opened, its kind, device and inode, with what was found. Every file the program looks at and
// then opens, the settings file, a demo and the outputs, is opened here.
//
// access is O_RDONLY or O_WRONLY. A pipe opened for writing waits for its reader, as the
// shell's > does, but only once the name is known to lead to the pipe that was found; a stop
// signal cuts that wait short (EINTR). The descriptor returned blocks as usual; -1 with the
// reason in why: "it changed while being opened" when the name no longer led to what was
// found, else the system's reason.
int openchecked(const std::string& path, const struct stat& found, int access, bool follow,
                std::string& why);

// Whether two looks found the same thing: the same kind of file, on the same device, the same
// inode.
bool samenode(const struct stat& a, const struct stat& b);

inline constexpr const char* changedwhileopened = "it changed while being opened";

} // namespace pw
