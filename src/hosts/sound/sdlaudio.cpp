// SPDX-License-Identifier: MIT
#include "hosts/sound/sdlaudio.h"

#include <SDL.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace pw {

void sdlaudio::beforeinit() {
    // SDL asks PulseAudio for a buffer of one chunk, which a busy machine cannot always refill
    // in time; two chunks ride out a late wake-up. A player's own setting wins. Set before the
    // audio subsystem starts the threads that read the environment.
    setenv("PULSE_LATENCY_MSEC", "20", 0);
}

std::unique_ptr<sdlaudio> sdlaudio::open(int volume, std::string& error) {
    std::unique_ptr<sdlaudio> a(new sdlaudio(volume));
    const char* driver = SDL_GetCurrentAudioDriver();
    // The disk writer keeps time by sleeping a chunk's length in whole milliseconds, and each
    // sleep overruns a little: a long chunk makes that a small part of it. A sound card gets
    // 10 ms chunks.
    const bool disk = driver && std::string_view(driver) == "disk";
    SDL_AudioSpec want{};
    want.freq = samplerate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = disk ? 4800 : 480;
    want.callback = &sdlaudio::callback;
    want.userdata = a.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for the device, and the callback gets what was asked.
    a->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (a->device == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_PauseAudioDevice(a->device, 0);
    return a;
}

namespace {

// Whether a socket of this process is a connection to a PulseAudio server: its other end is
// the socket PULSE_SERVER names, or the usual .../pulse/native.
bool topulseserver(int fd) {
    sockaddr_un peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        peer.sun_family != AF_UNIX || size <= offsetof(sockaddr_un, sun_path) ||
        peer.sun_path[0] == '\0')
        return false;
    const std::string_view path(peer.sun_path, strnlen(peer.sun_path, sizeof peer.sun_path));
    if (path.ends_with("/pulse/native")) return true;
    const char* named = std::getenv("PULSE_SERVER");
    for (std::string_view rest = named ? named : ""; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        std::string_view server = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (server.starts_with("unix:")) server.remove_prefix(5);
        if (server == path) return true;
    }
    return false;
}

// Cuts this process's connections to the PulseAudio server: whoever waits on one learns that
// the server is gone.
void cutpulseconnections() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    while (const dirent* e = readdir(fds)) {
        const int fd = std::atoi(e->d_name);
        struct stat st = {};
        if (fd > 2 && fd != dirfd(fds) && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) &&
            topulseserver(fd))
            shutdown(fd, SHUT_RDWR);
    }
    closedir(fds);
}

bool waitfor(const std::atomic<bool>& done, std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (!done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done.load();
}

} // namespace

// SDL closes a device by waiting for the device's thread, and that thread waits for ever on a
// sound server that has stopped answering (ALSA's PulseAudio plug-in does, under SDL's ALSA
// driver). So the close has a deadline: past it, the connections to the PulseAudio server are
// cut, which the plug-in takes for a lost server, and the thread ends.
sdlaudio::~sdlaudio() {
    if (!device) return;
    letfinish();
    const auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread closer([id = device, done] {
        SDL_CloseAudioDevice(id);
        done->store(true);
    });
    if (!waitfor(*done, std::chrono::seconds(1))) {
        // The driver's own complaint about the cut is several lines; the game says one.
        std::fflush(stderr);
        const int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) dup2(null, 2);
        cutpulseconnections();
        waitfor(*done, std::chrono::seconds(1));
        if (saved >= 0) dup2(saved, 2);
        for (const int fd : {saved, null})
            if (fd >= 0) ::close(fd);
        std::fprintf(stderr, "pixelwall: sound: the sound server stopped answering; the device "
                             "was closed without it\n");
    }
    if (done->load())
        closer.join();
    else
        closer.detach();
}

void SDLCALL sdlaudio::callback(void* self, Uint8* stream, int len) {
    static_cast<sdlaudio*>(self)->pull(reinterpret_cast<int16_t*>(stream),
                                       static_cast<std::size_t>(len) / sizeof(int16_t));
}

} // namespace pw
