// The sound library: one MP3 stream decoded whole into memory, played through the system's audio
// output, with a spectrum of what is being heard. Its calls follow the program's sound interface
// one to one under names of our own; the music code (src/audio) is its only user. common/ holds
// its streams, clock, decoding and spectrum on every system; each back end's sounddevice.cpp
// opens the audio output (on Linux it tries pulse/ and alsa/ first, then SDL's).
//
// Threads: every call is for the main thread, but for soundDecodeMp3. The device's thread only
// copies PCM, advances the play position and calls the end callback.
#pragma once
#include <cstddef>
#include <cstdint>

struct SoundStream;
struct SoundDspUnit;

// Output and init arguments the program passes.
// The system's default output, or none at all: then no audio thread runs and whoever drives
// the library calls soundDeviceFill itself (a simulated device for tests).
enum { SOUND_OUTPUT_MANUAL = 0, SOUND_OUTPUT_DEFAULT = 2 };
// The init flag is accepted and ignored: the spectrum is always computed from the PCM being heard.
enum { SOUND_INIT_ACCURATEVULEVELS = 0x08 };
// Stream modes: a looping stream wraps at its end, any other plays once. SOUND_NORMAL,
// SOUND_LOADMEMORY and SOUND_MPEGACCURATE are accepted and change nothing: every stream is
// decoded whole from memory, sample-exact.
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
// The version check's answer, a constant that passes the program's check; nothing is looked up.
float soundGetVersion();
int soundSetOutput(int output);
// Only driver 0, the system's default, exists; choosing it changes nothing (soundInit picks
// the output).
int soundSetDriver(int driver);
// Opens the default device (or, when none opens, a silent one that keeps real time, saying so
// once on stderr). Returns 0 on failure; soundGetError tells why. rate must be SOUND_RATE;
// channels only has to be positive (one stream plays at a time), and flags are ignored.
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
// Whole-file decoding into 44.1 kHz stereo 16-bit PCM, the work of soundStreamOpen, for any
// thread: it touches no state of the library, so a soundtrack can be decoded before soundInit.
// Returns the PCM (malloc) and its length in frames, or null with *error set.
int16_t* soundDecodeMp3(const void* data, size_t length, long* frames, int* error);
// A stream over PCM that soundDecodeMp3 made. The stream owns it from here: it is freed with the
// stream, or at once when no stream can be made.
SoundStream* soundStreamOpenPcm(int16_t* pcm, long frames, unsigned mode);
int soundStreamSetEndCallback(SoundStream* stream, SoundStreamCallback callback, void* user);
// Kept and never called: MP3 streams carry no sync points.
int soundStreamSetSyncCallback(SoundStream* stream, SoundStreamCallback callback, void* user);
// Channel (always 0: one stream plays at a time) or -1 on failure. channel is 0 or -1 (any
// free one); dsp is ignored: the unit of soundDspGetFFTUnit is the only one there is.
int soundStreamPlayEx(int channel, SoundStream* stream, SoundDspUnit* dsp, int paused);
int soundSetPaused(int channel, int paused);
int soundStreamGetTime(SoundStream* stream);          // position being heard, ms
// The position in ms heard `ahead` seconds from now (the moment a frame being drawn now is on
// screen); never before an earlier reading, but for a seek, a pause or a loop's wrap.
int soundStreamGetTimeAhead(SoundStream* stream, double ahead);
int soundStreamGetLengthMs(SoundStream* stream);
int soundStreamSetTime(SoundStream* stream, int ms);  // clamped to the stream
// 512 magnitudes, low to high frequency, of what is heard now; zeros when nothing plays.
float* soundDspGetSpectrum();
int soundStreamClose(SoundStream* stream);

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

long soundStreamFrames(SoundStream* stream);
const int16_t* soundStreamPcm(SoundStream* stream);

// The device's work: fills `frames` stereo frames from the playing stream. The audio thread
// calls it; with the manual output the caller does.
void soundDeviceFill(int16_t* out, int frames);
// The same for a device that reports its output latency: latencyFrames is how long (in frames)
// until the first frame of this buffer is heard, from what it still holds before it (queued
// buffers, the sound server's buffer, the sink). Readings are filtered, never trusted alone.
void soundDeviceFillQueued(int16_t* out, int frames, double latencyFrames);
// The monotonic clock (seconds) the play position is measured with; tests may replace it.
extern double (*soundNow)();

// What the device has been handed, as the audio thread last recorded it.
struct SoundClock {
    long endFrame;          // stream frame just past the last one handed to the device
    long queuedFrames;      // of those, how many were handed over in the last buffer
    double callbackTime;    // monotonic seconds when that was recorded
    long lengthFrames;      // the stream's length
    int looping;
    double latencyFrames;   // the output latency in front of that buffer (filtered)
};
// The frame being heard at monotonic time now: the last frame handed over less the buffer and
// the latency in front of it, plus the time since, never past what was handed over. Wraps for
// a looping stream.
double soundClockFrames(const SoundClock& clock, double now);
SoundClock soundStreamClock(SoundStream* stream);  // as the device last recorded it
int soundFramesToMillis(double frames);
long soundMillisToFrame(int ms);

// Spectrum of the mono mix of the window of PCM ending just before endFrame (frames before
// the start are silence, or the stream's end when looping).
void soundSpectrumAt(const int16_t* pcm, long frames, long endFrame, int looping,
                     float spectrum[SOUND_SPECTRUM_SIZE]);
