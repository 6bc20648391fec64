// SPDX-License-Identifier: MIT
#include "hosts/sound/opensound.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "hosts/endrun.h"
#include "hosts/sound/sdlaudio.h"
#ifdef PIXELWALL_HAVE_PULSE
#include "hosts/sound/pulsesound.h"
#endif

namespace pw {

namespace {

// However the device is reached, a game that has waited this long for its sound plays without.
// The direct path gives up on a silent server sooner by itself; SDL's drivers (its PulseAudio
// driver, or ALSA's PulseAudio plug-in behind its ALSA driver) wait on one for ever.
constexpr int deadline_ms = 5000;

std::unique_ptr<sounddevice> openanyhow(int volume, std::string& why) {
#ifdef PIXELWALL_HAVE_PULSE
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    const std::string_view named = driver ? driver : "";
    // "pulse" is the name SDL also takes for its PulseAudio driver.
    if (named.empty() || named == "pulseaudio" || named == "pulse") {
        std::string pulsewhy;
        bool hung = false;
        if (auto direct = pulsesound::open(volume, pulsewhy, hung)) return direct;
        // SDL's own PulseAudio driver would meet the same server, and wait on it.
        if (hung || !named.empty()) {
            why = pulsewhy;
            return nullptr;
        }
    }
#endif
    sdlaudio::beforeinit();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    return sdlaudio::open(volume, why);
}

// One opening of the device, shared by its thread and the caller until one of them lets go.
struct opening {
    std::mutex m;
    bool done = false; // under m
    std::unique_ptr<sounddevice> device;
    std::string why;
};

// Openings given up on while their thread still runs: kept, never freed, so that the thread
// writes into memory that lives, and a device it opens late stays open and silent rather than
// being closed under whatever SDL does meanwhile.
std::vector<std::shared_ptr<opening>>& givenup() {
    static auto* kept = new std::vector<std::shared_ptr<opening>>;
    return *kept;
}

sigset_t stopset() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&s, sig);
    return s;
}

} // namespace

// The device is opened on a thread of its own, and the caller waits for it, taking a stop
// signal the moment it comes: the run's stop signals are held while a window opens, and a
// library waiting on a sound server would otherwise hold them for ever.
std::unique_ptr<sounddevice> opensound(int volume, std::string& why) {
    auto o = std::make_shared<opening>();
    const sigset_t stops = stopset();
    sigset_t before;
    // The thread never takes a stop signal itself: its system calls are the libraries', which
    // do not expect them interrupted.
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    std::thread opener([o, volume] {
        std::string w;
        auto d = openanyhow(volume, w);
        const std::lock_guard lock(o->m);
        o->device = std::move(d);
        o->why = std::move(w);
        o->done = true;
    });
    const auto ready = [&] {
        const std::lock_guard lock(o->m);
        return o->done;
    };
    const bool callerholds = sigismember(&before, SIGTERM) == 1;
    if (!callerholds) pthread_sigmask(SIG_SETMASK, &before, nullptr);

    const timespec step{0, 10 * 1000 * 1000};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (!ready()) {
        if (stopsignal != 0 || std::chrono::steady_clock::now() >= deadline) break;
        if (callerholds) {
            // The stop signals wait for the caller: one that comes is taken here, and the run
            // ends after its first frame as it would have.
            siginfo_t info;
            const int sig = sigtimedwait(&stops, &info, &step);
            if (sig > 0) stopsignal = sig;
        } else {
            // The run's handlers are there to set stopsignal.
            nanosleep(&step, nullptr);
        }
    }

    const std::lock_guard lock(o->m);
    if (o->done) {
        opener.join();
        why = o->why;
        return std::move(o->device);
    }
    opener.detach();
    givenup().push_back(o);
    why = stopsignal != 0
              ? "stopped while the sound device was opening"
              : "the sound device did not open in " + std::to_string(deadline_ms / 1000) + " s";
    return nullptr;
}

} // namespace pw
