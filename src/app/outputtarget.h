// SPDX-License-Identifier: MIT
#pragma once
#include <sys/stat.h>

#include <string>

namespace pw {

// What an output name stands for, found the way the kernel would open it, except that a link is
// followed only where the kernel's rule for links in shared folders allows it whatever that
// rule's setting on this machine: a link in a sticky, world-writable folder (/tmp) is followed
// only if it belongs to the user or to the folder's owner. So nobody can point another user's
// output at a file of their choosing.
struct outputtarget {
    enum class kind {
        absent,     // nothing by that name yet: path is where it will be
        regular,    // an existing regular file at path
        special,    // a pipe, a terminal, a device: opened at path and written into
        descriptor, // one of this process's open descriptors (-, /dev/stdout): fd
    };
    kind what = kind::absent;
    std::string path;   // absolute, no link and no . or .. left in it
    std::string folder; // the folder of path
    std::string name;   // the last part of path
    int fd = -1;
    struct stat st = {};  // of what exists (not for absent)
    bool vialink = false; // the last part was reached through a link
    bool follow = false;  // path itself is a link to follow when opened (one in /proc/PID/fd)
    bool inplace = false; // a regular file reached only through /proc/PID/fd: never renamed over
};

// Finds the target of an output name; false with the reason in error.
bool findtarget(const std::string& given, outputtarget& t, std::string& error);

// The target as a message names it: what a descriptor is ("standard output"), or the path,
// quoted.
std::string targetname(const outputtarget& t);

// Whether something, even a dangling link, has this name.
bool exists(const std::string& path);

} // namespace pw
