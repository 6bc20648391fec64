// SPDX-License-Identifier: MIT
#pragma once
#include <string>

namespace pw {

// Tells when a server's socket appears again: an inotify watch on the socket's folder, read
// without blocking when its descriptor is readable. A server coming back makes its socket
// afresh, so the first try after that is the one that finds it, seconds before a timer would.
class socketwatch {
  public:
    socketwatch() = default;
    ~socketwatch() { stop(); }
    socketwatch(const socketwatch&) = delete;
    socketwatch& operator=(const socketwatch&) = delete;

    // Watches for path (a file system path, or "unix:" and one) to be made, moved in or
    // touched; false, and nothing watched, for a server that is no file (a TCP one) or a
    // folder that cannot be watched.
    bool start(const std::string& path);
    void stop();
    // The descriptor to wait on while watching, or -1.
    int fd() const { return watch; }
    // Reads what came, all of it; whether the socket was among it.
    bool appeared();

  private:
    int watch = -1;
    std::string name; // the socket's name in its folder
};

} // namespace pw
