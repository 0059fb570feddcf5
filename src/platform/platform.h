// The platform contract: display modes, windows and GL contexts, window messages and keys, message
// boxes, the setup dialog's user interface and the sound library. Every other folder reaches the
// operating system through this header only.
//
// One back end per system implements it, chosen by which files the build compiles: sdl2/ and gtk/
// on Linux, with the sound devices of pulse/ and alsa/. common/ holds what every back end shares: MP3 decoding, the spectrum, the streams and
// the clock arithmetic of the sound library. local.h is the seam between common/ and a back end.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 when a desktop can show windows and boxes and someone is there to answer them. On Linux:
// DISPLAY or WAYLAND_DISPLAY is set and SDL_VIDEODRIVER does not ask for the off-screen driver.
// On Windows: VELD_HEADLESS is not set.
int platformHasDesktop();

// Called first by the entry point: on Windows, attaches to the console of whoever started the
// program so that its messages reach a terminal. On Linux, catches SIGTERM, SIGINT and SIGHUP:
// from then on each closes the window, or ends the setup dialog as Exit.
void platformInitProcess();

// Shows a box titled "VELD" with the text when a desktop is there; kind is MESSAGE_ERROR or
// MESSAGE_WARNING of core/core.h. A box waits for a click: the shell installs this as the fatal
// path's message hook, tests install a recorder instead.
void platformMessageBox(int kind, const char* text);

// The folder of the running executable, without a trailing separator, into dir; on Linux with
// symbolic links resolved, so a link elsewhere still leads to the installed files. 0 when the
// system cannot tell or the path does not fit (dir is then empty).
int platformExecutableDir(char* dir, int size);

// ---- display ----
struct PlatformMode {
    char device[64];
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;
};

// Starts the video subsystem once (the off-screen driver when there is no desktop) and keeps
// libGL loaded for the whole run. 0 on failure, with the reason in platformError().
int platformInitVideo();
const char* platformError();
// Mode number index of the primary display, in the system's order; 0 past the last mode.
int platformDisplayMode(int index, PlatformMode* mode);

// ---- windows and GL contexts ----
struct PlatformWindow;
struct GlFormat {
    int colorBits;
    int alphaBits;
    int depthBits;
    int samples;  // 0: no multisampling
};
// A hidden window whose drawable area is width x height and whose visual fits format; null
// when the window or a matching visual cannot be had, with the reason in platformError().
PlatformWindow* platformCreateWindow(const char* caption, int x, int y, int width, int height,
                                     const GlFormat* format);
// After platformCreateWindow returned null: 1 when it was only the format that could not be had
// (no pixel format or visual fits it), 0 when the window failed for another reason.
int platformFormatMissing();
// Makes the window full screen in mode (a real mode switch; headless: nothing to switch). The
// shell asks this of one window only, so the display switches once.
int platformEnterFullscreen(PlatformWindow* window, const PlatformMode* mode);
// Puts the desktop mode back; 0 with the reason in platformError() when that failed.
int platformLeaveFullscreen(PlatformWindow* window);
void platformShowWindow(PlatformWindow* window);
void platformDestroyWindow(PlatformWindow* window);
void platformShowCursor(int show);
// A context for the window, made current; null on failure.
void* platformCreateContext(PlatformWindow* window);
void platformDeleteContext(void* context);
// Makes context current on window again (after another context was); 0 on failure.
int platformMakeCurrent(PlatformWindow* window, void* context);
void platformSwapWindow(PlatformWindow* window);
// A GL entry point of the current context by name, or null.
void* platformGetProcAddress(const char* name);

// ---- window messages ----
enum {
    WINDOW_OTHER = 0,  // anything the program does not act on
    WINDOW_KEYDOWN,    // key holds one of the codes below (0 for other keys); repeats included
    WINDOW_CLOSE,      // the close box, or the session asking the program to quit
    WINDOW_DESTROY,    // the window is gone (sent by whoever destroys it)
    WINDOW_QUIT,       // the quit that platformPostQuit posted
};
enum { KEY_PAUSE = 19, KEY_ESCAPE = 27, KEY_PAGE_UP = 33, KEY_PAGE_DOWN = 34, KEY_HOME = 36 };
struct WindowMessage {
    int type;
    int key;
};
// Takes the next waiting message without blocking; 0 when the queue is empty.
int platformPeekMessage(WindowMessage* message);
void platformPostQuit();
void platformSleep(int milliseconds);

// ---- setup dialog ----
struct SetupAnswer {
    int modeItem;    // row of the mode list, -1 when none is selected
    int aspectItem;  // 0 4:3, 1 16:10, 2 16:9, -1 when none is selected
    int fullscreen;
    int loop;
    int antiAlias;
};
// Shows the modal setup dialog with the given mode texts (first selected) and waits. Returns 1
// for Run with answer filled, 0 for Exit or when the dialog was closed or stopped by a signal;
// 0 also when GTK cannot start. A failing step calls fail with its numbered message and goes on if fail returns.
// The dialog is off the screen when this returns.
int platformSetupDialog(const char* const* modeTexts, int modeCount, SetupAnswer* answer,
                        void (*fail)(const char* message));

// ---- the sound library ----
// One MP3 stream decoded whole into memory, played through the system's audio output, with a
// spectrum of what is being heard. Its calls follow the program's sound interface one to one
// under names of our own; the music code (src/audio) is its only user.
//
// Threads: every call is for the main thread, but for soundDecodeMp3. The device's thread only
// copies PCM, advances the play position and calls the end callback.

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
// Opens the default device (or, when none opens, a silent one that keeps real time, saying so
// once on stderr). Returns 0 on failure; soundGetError tells why.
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
int soundStreamSetSyncCallback(SoundStream* stream, SoundStreamCallback callback, void* user);
// Channel (always 0: one stream plays at a time) or -1 on failure.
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

// Tests drive the real dialog from here: called once with the dialog when it is shown.
extern void (*setupDialogHook)(void* dialog);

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
