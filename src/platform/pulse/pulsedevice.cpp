// The sound library's audio device on a PulseAudio server (PipeWire desktops serve the same
// protocol): a playback stream on libpulse's threaded main loop, whose write requests are filled
// from the stream with the server's own figure for how long until that buffer is heard. The
// server's lock is the device lock. A server that goes away mid-show leaves a silent stand-in
// that keeps real time, after one line on stderr.
#include <pulse/pulseaudio.h>

#include <cstdio>
#include <thread>

#include "platform/local.h"
#include "platform/sound.h"

// Asked of the server when PULSE_LATENCY_MSEC does not say otherwise (libpulse then replaces
// it): short enough that a pause or a jump is heard at once, long enough that a machine busy
// drawing never lets the server run dry. Set-up steps that take longer than the wait are a
// server that does not answer.
enum { TARGET_LATENCY_USEC = 40000, OPEN_WAIT_SECONDS = 2, SILENT_FRAMES = 1024 };

static struct {
    pa_threaded_mainloop* loop;
    pa_context* context;
    pa_stream* stream;
    pa_time_event* deadline;
    int timedOut;
    int open;                    // set up and playing: a failure from here on is the server going away
    int lost;                    // the server went away after the stream played: silent from then on
    int stopSilent;
    std::thread* silent;         // never destroyed at exit: a fatal error may leave it running
} pulse;

static void signalLoop() { pa_threaded_mainloop_signal(pulse.loop, 0); }

// One buffer of the stream, under the server's lock like the callbacks it stands in for.
static int fillSilently() {
    static int16_t discard[SILENT_FRAMES * 2];
    pa_threaded_mainloop_lock(pulse.loop);
    int stop = pulse.stopSilent;
    if (!stop) soundDeviceFill(discard, SILENT_FRAMES);
    pa_threaded_mainloop_unlock(pulse.loop);
    return !stop;
}

static void playSilently() { soundPaceSilently(SILENT_FRAMES, fillSilently); }

// In the main loop's thread, with its lock held.
static void loseServer(const char* what) {
    if (pulse.lost) return;
    pulse.lost = 1;
    fprintf(stderr, "VELD: the sound server went away (%s); playing on silently\n", what);
    try {
        pulse.silent = new std::thread(playSilently);
    } catch (...) {
        pulse.silent = nullptr;  // no thread: the clock holds still, the window still answers
    }
}

static void onContextState(pa_context* context, void*) {
    pa_context_state_t state = pa_context_get_state(context);
    if (pulse.open && !PA_CONTEXT_IS_GOOD(state)) loseServer(pa_strerror(pa_context_errno(context)));
    signalLoop();
}

static void onStreamState(pa_stream* stream, void*) {
    pa_stream_state_t state = pa_stream_get_state(stream);
    if (pulse.open && !PA_STREAM_IS_GOOD(state)) loseServer(pa_strerror(pa_context_errno(pulse.context)));
    signalLoop();
}

// The server's figure for a frame written now: what it holds in front of it plus the sink's own
// latency. None (-1) before its first timing report.
static double latencyInFront(pa_stream* stream) {
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) < 0) return -1;
    return negative ? 0.0 : (double)usec * SOUND_RATE / 1e6;
}

static void onWrite(pa_stream* stream, size_t bytes, void*) {
    static int16_t buffer[4096 * 2];
    while (bytes >= 4 && !pulse.lost) {
        size_t frames = bytes / 4 < 4096 ? bytes / 4 : 4096;
        soundDeviceFillQueued(buffer, (int)frames, latencyInFront(stream));
        if (pa_stream_write(stream, buffer, frames * 4, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= frames * 4;
    }
}

static void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    pulse.timedOut = 1;
    signalLoop();
}

// Waits with the lock held until ready() or failed(), or the deadline; 1 when ready.
template <class Ready, class Failed>
static int waitFor(Ready ready, Failed failed) {
    while (!ready()) {
        if (failed() || pulse.timedOut) return 0;
        pa_threaded_mainloop_wait(pulse.loop);
    }
    return 1;
}

static int connectStream() {
    pa_sample_spec format = {PA_SAMPLE_S16NE, SOUND_RATE, 2};
    pulse.stream = pa_stream_new(pulse.context, "VELD", &format, nullptr);
    if (!pulse.stream) return 0;
    pa_stream_set_state_callback(pulse.stream, onStreamState, nullptr);
    pa_stream_set_write_callback(pulse.stream, onWrite, nullptr);
    pa_buffer_attr attr;
    attr.maxlength = (uint32_t)-1;
    attr.tlength = (uint32_t)pa_usec_to_bytes(TARGET_LATENCY_USEC, &format);
    attr.prebuf = (uint32_t)-1;
    attr.minreq = (uint32_t)-1;
    attr.fragsize = (uint32_t)-1;
    pa_stream_flags_t flags = (pa_stream_flags_t)(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                  PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(pulse.stream, nullptr, &attr, flags, nullptr, nullptr) < 0) return 0;
    return waitFor([] { return pa_stream_get_state(pulse.stream) == PA_STREAM_READY; },
                   [] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(pulse.stream)); });
}

// With the lock held: the context, then the stream, each within the deadline.
static int connectServer(char* reason, size_t size) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(pulse.loop);
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), (pa_usec_t)OPEN_WAIT_SECONDS * PA_USEC_PER_SEC);
    pulse.deadline = api->time_new(api, &when, onDeadline, nullptr);
    int ok = waitFor([] { return pa_context_get_state(pulse.context) == PA_CONTEXT_READY; },
                     [] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(pulse.context)); }) &&
             connectStream();
    if (!ok)
        snprintf(reason, size, "PulseAudio: %s",
                 pulse.timedOut ? "the server does not answer" : pa_strerror(pa_context_errno(pulse.context)));
    api->time_free(pulse.deadline);
    pulse.deadline = nullptr;
    return ok;
}

int pulseDeviceOpen(char* reason, size_t size) {
    pulse = {};
    snprintf(reason, size, "PulseAudio: no main loop");
    pulse.loop = pa_threaded_mainloop_new();
    if (!pulse.loop) return 0;
    pulse.context = pa_context_new(pa_threaded_mainloop_get_api(pulse.loop), "VELD");
    int ok = 0;
    if (pulse.context) {
        pa_context_set_state_callback(pulse.context, onContextState, nullptr);
        // Never start a server of our own: none running means SDL's turn.
        if (pa_context_connect(pulse.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            snprintf(reason, size, "PulseAudio: %s", pa_strerror(pa_context_errno(pulse.context)));
        else if (pa_threaded_mainloop_start(pulse.loop) == 0) {
            pa_threaded_mainloop_lock(pulse.loop);
            ok = connectServer(reason, size);
            pulse.open = ok;
            pa_threaded_mainloop_unlock(pulse.loop);
        }
    }
    if (!ok) pulseDeviceClose();
    return ok;
}

void pulseDeviceClose() {
    if (!pulse.loop) return;
    // Closing is no server going away: no stand-in starts from here on.
    pa_threaded_mainloop_lock(pulse.loop);
    pulse.lost = 1;
    pulse.stopSilent = 1;
    std::thread* silent = pulse.silent;
    pa_threaded_mainloop_unlock(pulse.loop);
    if (silent) {
        silent->join();
        delete silent;
    }
    pa_threaded_mainloop_stop(pulse.loop);
    if (pulse.stream) {
        pa_stream_set_state_callback(pulse.stream, nullptr, nullptr);
        pa_stream_set_write_callback(pulse.stream, nullptr, nullptr);
        pa_stream_disconnect(pulse.stream);
        pa_stream_unref(pulse.stream);
    }
    if (pulse.context) {
        pa_context_set_state_callback(pulse.context, nullptr, nullptr);
        pa_context_disconnect(pulse.context);
        pa_context_unref(pulse.context);
    }
    pa_threaded_mainloop_free(pulse.loop);
    pulse = {};
}

void pulseDeviceLock() { pa_threaded_mainloop_lock(pulse.loop); }
void pulseDeviceUnlock() { pa_threaded_mainloop_unlock(pulse.loop); }
