// The sound library: one MP3 stream decoded whole into memory, played through SDL audio,
// with a spectrum of what is being heard. Its calls follow the program's sound interface
// one to one under names of our own; the music code (src/audio) is its only user.
//
// Threads: every call is for the main thread. The device callback runs on SDL's audio
// thread; it copies PCM, advances the play position and calls the end callback, nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

struct SoundStream;
struct SoundDspUnit;

// Output and init arguments the program passes.
// The system's default output, or none at all: then no audio thread runs and whoever drives
// the library calls soundDeviceFill itself (a simulated device for tests).
enum { SOUND_OUTPUT_MANUAL = 0, SOUND_OUTPUT_DEFAULT = 2 };
enum { SOUND_INIT_ACCURATEVULEVELS = 0x08 };
// Stream modes: a looping stream wraps at its end, any other plays once.
enum {
    SOUND_LOOP_NORMAL = 0x2,
    SOUND_NORMAL = 0x130,
    SOUND_LOADMEMORY = 0x8000,
    SOUND_MPEGACCURATE = 0x20000,
};

// Error codes of soundGetError; soundErrorText gives their fixed texts.
enum {
    SOUND_ERR_NONE = 0,
    SOUND_ERR_BUSY = 1,
    SOUND_ERR_UNINITIALIZED = 2,
    SOUND_ERR_INIT = 3,
    SOUND_ERR_ALLOCATED = 4,
    SOUND_ERR_PLAY = 5,
    SOUND_ERR_OUTPUT_FORMAT = 6,
    SOUND_ERR_COOPERATIVELEVEL = 7,
    SOUND_ERR_CREATEBUFFER = 8,
    SOUND_ERR_FILE_NOTFOUND = 9,
    SOUND_ERR_FILE_FORMAT = 10,
    SOUND_ERR_FILE_BAD = 11,
    SOUND_ERR_MEMORY = 12,
    SOUND_ERR_VERSION = 13,
    SOUND_ERR_INVALID_PARAM = 14,
    SOUND_ERR_NO_EAX = 15,
    SOUND_ERR_CHANNEL_ALLOC = 16,
    SOUND_ERR_RECORD = 17,
    SOUND_ERR_MEDIAPLAYER = 18,
};

enum { SOUND_RATE = 44100, SOUND_SPECTRUM_SIZE = 512 };

// (stream, data, length, user data) -> 1. Data null: the stream reached its end.
typedef int (*SoundStreamCallback)(SoundStream* stream, void* data, int length, void* user);

// ---- the interface, in the order the program calls it ----
float soundGetVersion();
int soundSetOutput(int output);
int soundSetDriver(int driver);
// Opens the default device (or, when none opens, SDL's silent dummy device, saying so once
// on stderr). Returns 0 on failure; soundGetError tells why.
int soundInit(int rate, int channels, unsigned flags);
void soundClose();
int soundGetError();
const char* soundErrorText(int code);
SoundDspUnit* soundDspGetFFTUnit();
void soundDspSetActive(SoundDspUnit* unit, int active);
// Decodes the whole MP3 in data[offset..length) at once. Null when it holds no MP3 audio
// (SOUND_ERR_FILE_FORMAT) or is damaged or truncated (SOUND_ERR_FILE_BAD). The caller's
// buffer is not kept.
SoundStream* soundStreamOpen(const void* data, unsigned mode, int offset, int length);
int soundStreamSetEndCallback(SoundStream* stream, SoundStreamCallback callback, void* user);
int soundStreamSetSyncCallback(SoundStream* stream, SoundStreamCallback callback, void* user);
// Channel (always 0: one stream plays at a time) or -1 on failure.
int soundStreamPlayEx(int channel, SoundStream* stream, SoundDspUnit* dsp, int paused);
int soundSetPaused(int channel, int paused);
int soundStreamGetTime(SoundStream* stream);          // position being heard, ms
int soundStreamSetTime(SoundStream* stream, int ms);  // clamped to the stream
// 512 magnitudes, low to high frequency, of what is heard now; zeros when nothing plays.
float* soundDspGetSpectrum();
int soundStreamClose(SoundStream* stream);

// ---- pieces exposed for tests, tools and benchmarks ----

// Whole-file decoding into 44.1 kHz stereo 16-bit PCM. Returns the PCM (malloc) and its
// length in frames, or null with *error set.
int16_t* soundDecodeMp3(const void* data, size_t length, long* frames, int* error);
long soundStreamFrames(SoundStream* stream);
const int16_t* soundStreamPcm(SoundStream* stream);

// The device's work: fills `frames` stereo frames from the playing stream. The audio thread
// calls it; with the manual output the caller does.
void soundDeviceFill(int16_t* out, int frames);
// The monotonic clock (seconds) the play position is measured with; tests may replace it.
extern double (*soundNow)();

// What the device has been handed, as the audio thread last recorded it.
struct SoundClock {
    long endFrame;          // stream frame just past the last one handed to the device
    long queuedFrames;      // of those, how many were still waiting to be heard
    double callbackTime;    // monotonic seconds when that was recorded
    long lengthFrames;      // the stream's length
    int looping;
};
// The frame being heard at monotonic time now: the last frame handed over less the queue,
// plus the time since, never past what was handed over. Wraps for a looping stream.
double soundClockFrames(const SoundClock& clock, double now);
int soundFramesToMillis(double frames);
long soundMillisToFrame(int ms);

// Spectrum of the mono mix of the window of PCM ending just before endFrame (frames before
// the start are silence, or the stream's end when looping).
void soundSpectrumAt(const int16_t* pcm, long frames, long endFrame, int looping,
                     float spectrum[SOUND_SPECTRUM_SIZE]);
