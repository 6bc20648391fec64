// SPDX-License-Identifier: MIT
#pragma once
#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <string>

#include "hosts/sound/socketwatch.h"
#include "hosts/sound/sounddevice.h"

namespace pw {

// The speaker through a PulseAudio server (PipeWire's included) spoken to directly: one thread
// of libpulse's, woken only when the server asks for samples, renders them straight into the
// server's buffer. Through SDL the same sound took two threads and several wake-ups a chunk,
// more than the whole game costs.
class pulsesound : public sounddevice {
  public:
    // What the server is asked to hold, from a sample written to its sound: room for a late
    // wake-up of the device's thread on a busy machine, and a chunk of 10 ms between wake-ups.
    static constexpr uint32_t latency_us = 30000;
    static constexpr uint32_t chunk_us = 10000;

    // Connects to the server the environment names (PULSE_SERVER, or the user's own), never
    // starting one; nullptr and the reason if there is none, or if it does not answer in time
    // (then `hung`: whatever else speaks to it would wait on it too).
    static std::unique_ptr<pulsesound> open(int volume, std::string& error, bool& hung);
    ~pulsesound() override;
    news takenews() override { return static_cast<news>(latest.exchange(0)); }
    pulsesound(const pulsesound&) = delete;
    pulsesound& operator=(const pulsesound&) = delete;

    // Between two tries at reaching a server that went away: the first a second after the
    // loss, then longer, up to this; each try has as long to answer. A server whose socket
    // is seen made again is tried at once instead, and this back-off is left for one that is
    // there but answers badly.
    static constexpr pa_usec_t firstretry_us = 1000000;
    static constexpr pa_usec_t lastretry_us = 8000000;
    // From the socket's appearance to the try: the server listens a moment after it binds.
    static constexpr pa_usec_t appeared_us = 50000;

  private:
    explicit pulsesound(int volume) : sounddevice(volume) {}
    bool connect(std::string& error, bool& hung);
    // Under the loop's lock: a new connection (its state reported to onstate), and its stream.
    bool makecontext();
    bool makestream();
    void dropconnection();
    // On the loop's thread, after a loss: the next try, and the game's sound rendered into
    // nothing meanwhile, at the pace of the device, so that on coming back it plays from the
    // tone that is then due, not from those missed.
    void lose();
    void retry();
    // On the loop's thread: the server's socket watched while it is lost, and a try soon
    // after it appears.
    void watchserver();
    void unwatchserver();
    void onsocket();
    void playsilently();
    // Under the loop's lock: the connection made, then the stream; false if either failed,
    // with hung set if it was for want of an answer.
    bool reach(bool& hung);
    bool openstream(bool& hung);
    // Waits for the server, holding the loop's lock, until ready() or a deadline; false at the
    // deadline.
    template <class F> bool waitforserver(F ready, pa_usec_t timeout);

    static void onwrite(pa_stream* s, std::size_t bytes, void* self);
    static void onstate(void* self);
    static void oncontextstate(pa_context*, void* self) { onstate(self); }
    static void onstreamstate(pa_stream*, void* self) { onstate(self); }
    static void ondeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    bool timedout = false; // under the loop's lock
    bool running = false;  // under the loop's lock: opened, so a failure now is a loss
    // Under the loop's lock, after a loss: trying to come back.
    bool lost = false;
    bool closing = false;
    pa_usec_t retry_us = firstretry_us;
    pa_time_event* retrytimer = nullptr;
    pa_time_event* silencetimer = nullptr;
    std::string server;     // the socket of the server last reached, or empty
    socketwatch socketseen; // while lost
    pa_io_event* socketevent = nullptr;
    pa_usec_t silentsince = 0;  // the device's time of the loss
    uint64_t silentsamples = 0; // rendered into nothing since
    std::atomic<int> latest{0}; // the news not yet taken
};

} // namespace pw
