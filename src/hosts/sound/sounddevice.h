// SPDX-License-Identifier: MIT
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "hosts/common/tonerenderer.h"

namespace pw {

// An audio device that makes the speaker's sound: the game's thread posts the speaker's changes
// to the renderer, and the device's own thread pulls the samples from it.
class sounddevice {
  public:
    static constexpr int samplerate = 48000;
    // Room for the game's frame work and for the scheduling of two threads on a busy machine.
    static constexpr uint32_t margin_us = 5000;

    virtual ~sounddevice() = default;

    // The speaker's events since its last drain, and the game time up to which all is posted.
    void play(const speaker& spk, uint64_t until_us) { synth->post(spk, until_us); }
    const tonerenderer& renderer() const { return *synth; }

    // What became of the device's server since last asked, for the window to tell the player:
    // its sound lost, or back. The game's thread asks.
    enum class news { none, lost, back };
    virtual news takenews() { return news::none; }

  protected:
    explicit sounddevice(int volume)
        : synth(std::make_unique<tonerenderer>(samplerate, margin_us, volume)) {}

    // The device's thread: the next n samples. The first call raises the thread's priority
    // to the sound server's own (nice -11) where the system allows it: on a busy machine a
    // late wake-up of this thread is the one gap the device can still make. Not a real-time
    // priority: on a virtual machine that made each of its wake-ups cost twice as much again.
    // Where it is not allowed nothing changes.
    void pull(int16_t* out, std::size_t n) {
        if (!prioritised) {
            prioritised = true;
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -11);
        }
        synth->render(out, n);
    }
    // Before closing: lets a tone that still sounds finish, for a moment at most.
    void letfinish() const {
        for (int i = 0; i < 60 && !synth->stats().quiet; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

  private:
    std::unique_ptr<tonerenderer> synth;
    bool prioritised = false; // the device's thread only
};

} // namespace pw
