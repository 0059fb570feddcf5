// The sound library's streams and play position, the same on every system; the audio device
// itself is the back end's (local.h).
//
// The device's thread runs soundDeviceFill only: it copies PCM from the play position, records
// what it handed over and when (the clock), and calls the end callback once when a stream that
// does not loop has been played out. Everything the main thread changes under the device
// lock; the device is never locked or closed from inside its callback.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/local.h"
#include "platform/sound.h"

struct SoundStream {
    int16_t* pcm;
    long frames;
    int looping;
    SoundStreamCallback endCallback;
    void* endUser;
    SoundStreamCallback syncCallback;  // kept for the interface; MP3 streams carry no sync points
    void* syncUser;
    long playFrame;      // next frame to hand to the device
    int endNotified;
    SoundClock clock;
    int latencyFresh;    // the next latency reading is taken as it is (after a seek or a pause)
    double lastHeard;    // the last position read, in frames: readings never go back from it
};

struct SoundDspUnit {
    int active;
};

struct SoundState {
    int initialised;
    int error;
    int output;
    int deviceOpen;            // 0 with the manual output
    SoundStream* playing;      // written by the main thread under the lock
    int paused;
    SoundDspUnit fft;
    float spectrum[SOUND_SPECTRUM_SIZE];
};
static SoundState sound = {0, 0, SOUND_OUTPUT_DEFAULT, 0, nullptr, 0, {0}, {0}};

static const char* const errorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

static double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
double (*soundNow)() = steadyNow;

static int fail(int code) {
    sound.error = code;
    return 0;
}

static SoundStream* failStream(int code) {
    sound.error = code;
    return nullptr;
}

// ---- the play position ----

double soundClockFrames(const SoundClock& c, double now) {
    double behind = (double)c.queuedFrames + c.latencyFrames;
    double elapsed = (now - c.callbackTime) * SOUND_RATE;
    if (elapsed < 0) elapsed = 0;
    // Never past what the device was given: a late callback stalls the clock, as the sound does.
    if (elapsed > behind) elapsed = behind;
    double f = (double)c.endFrame - behind + elapsed;
    if (f < 0) f = c.looping ? f + (double)c.lengthFrames : 0.0;
    if (f > c.lengthFrames) f = (double)c.lengthFrames;
    return f;
}

int soundFramesToMillis(double frames) { return (int)floor(frames * 1000.0 / SOUND_RATE); }

// Rounded up, so that a position set in ms reads back as the same ms.
long soundMillisToFrame(int ms) {
    if (ms <= 0) return 0;
    return ((long)ms * (SOUND_RATE / 100) + 9) / 10;
}

// Heard position = where playback continues; nothing is queued yet.
static void anchorClock(SoundStream* s, long frame) {
    s->playFrame = frame;
    s->clock.endFrame = frame;
    s->clock.queuedFrames = 0;
    s->clock.latencyFrames = 0;
    s->clock.callbackTime = soundNow();
    s->latencyFresh = 1;
    s->lastHeard = (double)frame;
}

// How much of one latency reading is believed: a sound server's figure wobbles by a millisecond
// or two from reading to reading, and callbacks that come in bursts make the callback model
// wobble by whole buffers; the prediction from the last clock does not. About ten readings
// (a quarter of a second at the usual callback rates) follow a real change.
static const double LATENCY_GAIN = 0.1;

// The latency in front of a buffer handed over at `now`: the reading, blended with what the
// last clock predicts for this moment (what it had left to be heard then, less the time since).
// A negative reading is none (a server without timing figures yet): the prediction stands.
static double filteredLatency(SoundStream* s, double reading, double now) {
    const SoundClock& c = s->clock;
    double predicted = (double)c.queuedFrames + c.latencyFrames - (now - c.callbackTime) * SOUND_RATE;
    if (predicted < 0) predicted = 0;  // the device ran dry since: nothing was left in front
    if (reading < 0) return predicted;
    if (s->latencyFresh) {
        s->latencyFresh = 0;
        return reading;
    }
    return predicted + LATENCY_GAIN * (reading - predicted);
}

void soundDeviceFill(int16_t* out, int frames) { soundDeviceFillQueued(out, frames, 0); }

void soundPaceSilently(int frames, int (*step)()) {
    using namespace std::chrono;
    auto period = duration_cast<steady_clock::duration>(duration<double>((double)frames / SOUND_RATE));
    auto next = steady_clock::now();
    while (step()) {
        next += period;
        std::this_thread::sleep_until(next);
    }
}

void soundDeviceFillQueued(int16_t* out, int frames, double latencyFrames) {
    SoundStream* s = sound.playing;
    long n = 0;
    if (s && !s->looping && s->playFrame >= s->frames) {
        // The device asks for more after the last frame: the music has been heard to its end.
        // Also reached after a seek past the end, paused or not.
        if (!s->endNotified) {
            s->endNotified = 1;
            if (s->endCallback) s->endCallback(s, nullptr, 0, s->endUser);
        }
    } else if (s && !sound.paused) {
        while (n < frames) {
            if (s->playFrame >= s->frames) {
                if (!s->looping) break;
                s->playFrame = 0;
            }
            long k = frames - n;
            if (k > s->frames - s->playFrame) k = s->frames - s->playFrame;
            memcpy(out + 2 * n, s->pcm + 2 * s->playFrame, (size_t)k * 4);
            n += k;
            s->playFrame += k;
        }
        double now = soundNow();
        s->clock.latencyFrames = filteredLatency(s, latencyFrames, now);
        s->clock.endFrame = s->playFrame;
        s->clock.queuedFrames = n;
        s->clock.callbackTime = now;
    }
    memset(out + 2 * n, 0, (size_t)(frames - n) * 4);
}

static SoundClock readClock(SoundStream* s) {
    soundDeviceLock();
    SoundClock c = s->clock;
    soundDeviceUnlock();
    return c;
}

// The frame heard `ahead` seconds from now: what is heard now, moved on by that much (further
// than what the device was handed, which a late callback stalls; not a guess at the future).
// A filtered latency that shrinks, or a buffer handed over after a seek or a pause (heard only
// once what the device still holds in front of it has played), would otherwise take the clock
// back: it holds still instead. Only a loop's wrap (a drop of more than half the stream) goes
// back. Main thread only, like every reading.
static double heardFrames(SoundStream* s, double ahead) {
    double f = soundClockFrames(readClock(s), soundNow());
    if (ahead > 0 && !(sound.paused && sound.playing == s)) {
        f += ahead * SOUND_RATE;
        if (f >= (double)s->frames) f = s->looping ? fmod(f, (double)s->frames) : (double)s->frames;
    }
    int wrapped = s->looping && s->lastHeard - f > (double)s->frames / 2;
    if (f < s->lastHeard && !wrapped) f = s->lastHeard;
    s->lastHeard = f;
    return f;
}

// ---- set-up ----

float soundGetVersion() { return 3.75f; }

int soundSetOutput(int output) {
    if (sound.initialised) return fail(SOUND_ERR_BUSY);
    if (output != SOUND_OUTPUT_DEFAULT && output != SOUND_OUTPUT_MANUAL)
        return fail(SOUND_ERR_INVALID_PARAM);
    sound.output = output;
    return 1;
}

// Device 0 is the system's default; the back end chooses it.
int soundSetDriver(int driver) {
    if (sound.initialised) return fail(SOUND_ERR_BUSY);
    if (driver != 0) return fail(SOUND_ERR_INVALID_PARAM);
    return 1;
}

int soundInit(int rate, int channels, unsigned) {
    if (sound.initialised) return fail(SOUND_ERR_BUSY);
    if (rate != SOUND_RATE || channels < 1) return fail(SOUND_ERR_INVALID_PARAM);
    sound.error = SOUND_ERR_NONE;
    sound.playing = nullptr;
    sound.paused = 0;
    sound.fft.active = 0;
    sound.deviceOpen = 0;
    if (sound.output == SOUND_OUTPUT_DEFAULT) {
        if (!soundDeviceOpen()) return fail(SOUND_ERR_INIT);
        sound.deviceOpen = 1;
    }
    sound.initialised = 1;
    return 1;
}

void soundClose() {
    if (!sound.initialised) return;
    if (sound.deviceOpen) soundDeviceClose();
    sound.deviceOpen = 0;
    sound.playing = nullptr;
    sound.initialised = 0;
}

int soundGetError() { return sound.error; }

const char* soundErrorText(int code) {
    if (code < 0 || code >= (int)(sizeof(errorTexts) / sizeof(errorTexts[0]))) return "Unknown error";
    return errorTexts[code];
}

SoundDspUnit* soundDspGetFFTUnit() { return &sound.fft; }

void soundDspSetActive(SoundDspUnit* unit, int active) {
    if (unit) unit->active = active;
}

// ---- streams ----

SoundStream* soundStreamOpen(const void* data, unsigned mode, int offset, int length) {
    if (!sound.initialised) return failStream(SOUND_ERR_UNINITIALIZED);
    if (!data || offset < 0 || length <= offset)
        return failStream(SOUND_ERR_INVALID_PARAM);
    long frames = 0;
    int error = 0;
    int16_t* pcm = soundDecodeMp3((const char*)data + offset, (size_t)(length - offset), &frames, &error);
    if (!pcm) return failStream(error);
    return soundStreamOpenPcm(pcm, frames, mode);
}

SoundStream* soundStreamOpenPcm(int16_t* pcm, long frames, unsigned mode) {
    if (!sound.initialised || !pcm || frames <= 0) {
        free(pcm);
        return failStream(sound.initialised ? SOUND_ERR_INVALID_PARAM : SOUND_ERR_UNINITIALIZED);
    }
    SoundStream* s = (SoundStream*)calloc(1, sizeof(SoundStream));
    if (!s) {
        free(pcm);
        return failStream(SOUND_ERR_MEMORY);
    }
    s->pcm = pcm;
    s->frames = frames;
    s->looping = (mode & SOUND_LOOP_NORMAL) != 0;
    s->clock.lengthFrames = frames;
    s->clock.looping = s->looping;
    anchorClock(s, 0);
    return s;
}

int soundStreamSetEndCallback(SoundStream* s, SoundStreamCallback callback, void* user) {
    if (!s) return fail(SOUND_ERR_INVALID_PARAM);
    soundDeviceLock();
    s->endCallback = callback;
    s->endUser = user;
    soundDeviceUnlock();
    return 1;
}

int soundStreamSetSyncCallback(SoundStream* s, SoundStreamCallback callback, void* user) {
    if (!s) return fail(SOUND_ERR_INVALID_PARAM);
    s->syncCallback = callback;
    s->syncUser = user;
    return 1;
}

int soundStreamPlayEx(int channel, SoundStream* s, SoundDspUnit*, int paused) {
    if (!sound.initialised || !s || channel < -1 || channel > 0) {
        fail(sound.initialised ? SOUND_ERR_INVALID_PARAM : SOUND_ERR_UNINITIALIZED);
        return -1;
    }
    soundDeviceLock();
    sound.playing = s;
    sound.paused = paused;
    anchorClock(s, s->playFrame);
    soundDeviceUnlock();
    return 0;
}

int soundSetPaused(int channel, int paused) {
    if (channel != 0 || !sound.playing) return fail(SOUND_ERR_INVALID_PARAM);
    SoundStream* s = sound.playing;
    if (paused == sound.paused) return 1;
    // Resume from what was heard, not from what was already handed to the device. Read before
    // the lock is taken: the reading takes it itself.
    long heard = (long)heardFrames(s, 0.0);
    soundDeviceLock();
    anchorClock(s, heard);
    sound.paused = paused;
    soundDeviceUnlock();
    return 1;
}

int soundStreamGetTime(SoundStream* s) { return soundStreamGetTimeAhead(s, 0.0); }

int soundStreamGetTimeAhead(SoundStream* s, double ahead) {
    if (!s) return fail(SOUND_ERR_INVALID_PARAM);
    return soundFramesToMillis(heardFrames(s, ahead));
}

int soundStreamGetLengthMs(SoundStream* s) {
    if (!s) return fail(SOUND_ERR_INVALID_PARAM);
    return soundFramesToMillis((double)s->frames);
}

int soundStreamSetTime(SoundStream* s, int ms) {
    if (!s) return fail(SOUND_ERR_INVALID_PARAM);
    long frame = soundMillisToFrame(ms);
    if (frame > s->frames) frame = s->frames;
    soundDeviceLock();
    anchorClock(s, frame);
    s->endNotified = 0;
    soundDeviceUnlock();
    return 1;
}

float* soundDspGetSpectrum() {
    SoundStream* s = sound.playing;
    if (!sound.fft.active || !s) {
        memset(sound.spectrum, 0, sizeof(sound.spectrum));
        return sound.spectrum;
    }
    // At the clock's last reading when that is later than now: the time of the frame being
    // drawn, which the picture and its sizes both show.
    long frame = (long)heardFrames(s, 0.0);
    soundSpectrumAt(s->pcm, s->frames, frame, s->looping, sound.spectrum);
    return sound.spectrum;
}

int soundStreamClose(SoundStream* s) {
    if (!s) return fail(SOUND_ERR_INVALID_PARAM);
    soundDeviceLock();
    if (sound.playing == s) sound.playing = nullptr;
    soundDeviceUnlock();
    free(s->pcm);
    free(s);
    return 1;
}

long soundStreamFrames(SoundStream* s) { return s ? s->frames : 0; }
SoundClock soundStreamClock(SoundStream* s) { return readClock(s); }
const int16_t* soundStreamPcm(SoundStream* s) { return s ? s->pcm : nullptr; }
