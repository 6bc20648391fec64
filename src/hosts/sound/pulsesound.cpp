// SPDX-License-Identifier: MIT
#include "hosts/sound/pulsesound.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pw {

namespace {

// A server that takes the connection but never answers must not hold up the game.
constexpr pa_usec_t answer_us = 2000000;
const char* const appid = "io.github.pixelwall.pixelwall";

} // namespace

std::unique_ptr<pulsesound> pulsesound::open(int volume, std::string& error, bool& hung) {
    std::unique_ptr<pulsesound> a(new pulsesound(volume));
    hung = false;
    if (!a->connect(error, hung)) return nullptr;
    return a;
}

template <class F> bool pulsesound::waitforserver(F ready, pa_usec_t timeout) {
    timedout = false;
    pa_time_event* deadline =
        pa_context_rttime_new(context, pa_rtclock_now() + timeout, &ondeadline, this);
    while (!ready() && !timedout) pa_threaded_mainloop_wait(loop);
    if (deadline) pa_threaded_mainloop_get_api(loop)->time_free(deadline);
    return ready();
}

bool pulsesound::makecontext() {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "pixelwall");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, appid);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, appid);
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "pixelwall", props);
    pa_proplist_free(props);
    if (!context) return false;
    pa_context_set_state_callback(context, &oncontextstate, this);
    return pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

bool pulsesound::connect(std::string& error, bool& hung) {
    loop = pa_threaded_mainloop_new();
    if (!loop) {
        error = "PulseAudio: cannot make its main loop";
        return false;
    }
    if (!makecontext() || pa_threaded_mainloop_start(loop) < 0) {
        error = context ? std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context))
                        : "PulseAudio: cannot make a context";
        return false;
    }

    pa_threaded_mainloop_lock(loop);
    running = reach(hung) && openstream(hung);
    if (!running)
        error = hung ? "PulseAudio: the sound server did not answer"
                     : std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context));
    pa_threaded_mainloop_unlock(loop);
    return running;
}

bool pulsesound::reach(bool& hung) {
    hung = !waitforserver(
        [this] {
            const pa_context_state_t s = pa_context_get_state(context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        answer_us);
    return pa_context_get_state(context) == PA_CONTEXT_READY;
}

bool pulsesound::makestream() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, samplerate, 1};
    stream = pa_stream_new(context, "PC speaker", &format, nullptr);
    if (!stream) return false;
    pa_stream_set_state_callback(stream, &onstreamstate, this);
    pa_stream_set_write_callback(stream, &onwrite, this);
    // The server sizes its own buffers so that all it holds is the latency asked for (unless
    // the player's PULSE_LATENCY_MSEC says otherwise), and asks for a chunk at a time.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(latency_us, &format));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(chunk_us, &format));
    attr.fragsize = static_cast<uint32_t>(-1);
    return pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                      nullptr) == 0;
}

bool pulsesound::openstream(bool& hung) {
    if (!makestream()) return false;
    hung = !waitforserver(
        [this] {
            const pa_stream_state_t s = pa_stream_get_state(stream);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        },
        answer_us);
    return pa_stream_get_state(stream) == PA_STREAM_READY;
}

pulsesound::~pulsesound() {
    if (loop) {
        pa_threaded_mainloop_lock(loop);
        closing = true;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        if (retrytimer) api->time_free(retrytimer);
        if (silencetimer) api->time_free(silencetimer);
        retrytimer = silencetimer = nullptr;
        unwatchserver();
        const bool playing = running && stream && pa_stream_get_state(stream) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(loop);
        if (playing) {
            letfinish();
            // What the server holds still plays: the end of the last tone is in it.
            pa_threaded_mainloop_lock(loop);
            running = false;
            pa_operation* drain = pa_stream_drain(
                stream,
                [](pa_stream*, int, void* self) {
                    pa_threaded_mainloop_signal(static_cast<pulsesound*>(self)->loop, 0);
                },
                this);
            if (drain) {
                waitforserver(
                    [drain] { return pa_operation_get_state(drain) != PA_OPERATION_RUNNING; },
                    4 * latency_us);
                pa_operation_unref(drain);
            }
            pa_threaded_mainloop_unlock(loop);
        }
        pa_threaded_mainloop_stop(loop);
    }
    // The loop's thread is gone: nothing else touches the stream and the context now, and
    // no callback may look at them while they go.
    dropconnection();
    if (loop) pa_threaded_mainloop_free(loop);
}

void pulsesound::dropconnection() {
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
}

// The server's request for samples, on the loop's thread: rendered straight into its buffer.
void pulsesound::onwrite(pa_stream* s, std::size_t bytes, void* self) {
    auto* a = static_cast<pulsesound*>(self);
    while (bytes >= sizeof(int16_t)) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
        n = std::min(n, bytes) / sizeof(int16_t);
        if (n == 0) {
            pa_stream_cancel_write(s);
            return;
        }
        a->pull(static_cast<int16_t*>(data), n);
        pa_stream_write(s, data, n * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= n * sizeof(int16_t);
    }
}

// A change of the connection's or the stream's state: whoever waits looks again. A failure
// after opening (the server went away, or was restarted) is said once, and the device tries
// again to reach it on its own thread, the game never waiting on it; when the server is back,
// so is the sound, which is said once too.
void pulsesound::onstate(void* self) {
    auto* a = static_cast<pulsesound*>(self);
    const pa_context_state_t cs = pa_context_get_state(a->context);
    if (cs == PA_CONTEXT_READY) {
        const char* reached = pa_context_get_server(a->context);
        a->server = reached ? reached : "";
    }
    const bool failed = !PA_CONTEXT_IS_GOOD(cs) ||
                        (a->stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(a->stream)));
    if (failed && a->running && !a->closing) {
        a->running = false;
        std::fprintf(stderr, "pixelwall: sound stopped: PulseAudio: %s (trying again)\n",
                     pa_strerror(pa_context_errno(a->context)));
        a->latest = static_cast<int>(news::lost);
        a->lose();
    } else if (a->lost && !a->closing && !failed) {
        // A stream that cannot be made is left to the next try, which starts afresh.
        if (cs == PA_CONTEXT_READY && !a->stream) {
            a->makestream();
        } else if (a->stream && pa_stream_get_state(a->stream) == PA_STREAM_READY) {
            a->lost = false;
            a->running = true;
            a->retry_us = firstretry_us;
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(a->loop);
            if (a->silencetimer) api->time_free(a->silencetimer);
            if (a->retrytimer) api->time_free(a->retrytimer);
            a->silencetimer = a->retrytimer = nullptr;
            a->unwatchserver();
            std::fputs("pixelwall: sound is back: PulseAudio\n", stderr);
            a->latest = static_cast<int>(news::back);
        }
    }
    pa_threaded_mainloop_signal(a->loop, 0);
}

namespace {

timeval after(pa_usec_t us) {
    timeval tv{};
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, us);
    return tv;
}

// How often what the server would have played is rendered into nothing while it is gone.
constexpr pa_usec_t silence_us = 20000;

} // namespace

void pulsesound::lose() {
    lost = true;
    retry_us = firstretry_us;
    silentsince = pa_rtclock_now();
    silentsamples = 0;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    const timeval soon = after(silence_us), later = after(retry_us);
    silencetimer = api->time_new(
        api, &soon,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<pulsesound*>(self)->playsilently();
        },
        this);
    retrytimer = api->time_new(
        api, &later,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<pulsesound*>(self)->retry();
        },
        this);
    watchserver();
}

void pulsesound::watchserver() {
    if (!socketseen.start(server)) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    socketevent = api->io_new(
        api, socketseen.fd(), PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
            static_cast<pulsesound*>(self)->onsocket();
        },
        this);
    if (!socketevent) socketseen.stop();
}

void pulsesound::unwatchserver() {
    if (socketevent) pa_threaded_mainloop_get_api(loop)->io_free(socketevent);
    socketevent = nullptr;
    socketseen.stop();
}

// The socket made again: the next try is now, and a try that fails then is followed by the
// next a second later, as after the loss.
void pulsesound::onsocket() {
    if (!socketseen.appeared() || closing || !lost || !retrytimer) return;
    retry_us = firstretry_us / 2;
    const timeval soon = after(appeared_us);
    pa_threaded_mainloop_get_api(loop)->time_restart(retrytimer, &soon);
}

// A try that has not come back in its time is given up, and the next starts: a server that
// takes the connection and never answers does not hold the device for ever.
void pulsesound::retry() {
    if (closing || !lost) return;
    dropconnection();
    if (!makecontext()) dropconnection();
    retry_us = std::min(retry_us * 2, lastretry_us);
    const timeval next = after(retry_us);
    pa_threaded_mainloop_get_api(loop)->time_restart(retrytimer, &next);
}

void pulsesound::playsilently() {
    if (closing || !lost) return;
    const uint64_t due = (pa_rtclock_now() - silentsince) * samplerate / 1000000;
    std::array<int16_t, 1024> nowhere{};
    while (silentsamples < due) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<uint64_t>(due - silentsamples, nowhere.size()));
        pull(nowhere.data(), n);
        silentsamples += n;
    }
    const timeval next = after(silence_us);
    pa_threaded_mainloop_get_api(loop)->time_restart(silencetimer, &next);
}

void pulsesound::ondeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* a = static_cast<pulsesound*>(self);
    a->timedout = true;
    pa_threaded_mainloop_signal(a->loop, 0);
}

} // namespace pw
