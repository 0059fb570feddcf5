// Program shell: start-up, main loop, keys, window set-up, capability checks, errors, capture.
#pragma once
#include <atomic>

// ---- display settings (filled by the setup dialog and the window set-up) ----
struct DisplaySettings {
    int width;
    int height;
    int modeIndex;        // -1 before Run
    int fullscreen;
    int loop;
    int antiAlias;
    float aspect;          // 1.3333334, 1.6 or 1.7777778
    float letterboxScale;  // aspect / (16/9), rounded to float
};
extern DisplaySettings displaySettings;

extern int captureMode;
extern std::atomic<int> quitRequested;  // the audio thread's end callback increments it
extern int loadingDone;
extern int recreatingWindow;

// ---- errors and warnings ----
// A fatal error shows the box (and one stderr line), restores the desktop and exits with
// status 1. With FUCK_VELD set it returns and the caller goes on as if the step had succeeded.
void fatalError(const char* message);
void fatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* message);
void warningf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Filled by the window code: puts the desktop back (context, window, cursor, display mode).
extern void (*errorShutdownHook)();

// ---- start-up, main loop and keys ----
struct WindowMessage;
struct PlatformWindow;
typedef void (*WindowProcedure)(const WindowMessage* message);

// The process's arguments after its name, joined by single blanks, into tail (cut to size).
void commandTail(int argc, char** argv, char* tail, int size);
// 1 only for a tail of exactly "dw": capture mode.
int isCaptureTail(const char* tail);
extern const char* usageText;

void startDemo();     // dialog, window, checks, content, the pause, the music
void setupDisplay();  // the first half: dialog to white texture
// Its GL half, for a context made elsewhere (tools, tests, benchmarks): the render-target
// stack, the alpha check, the console textures and the white texture.
void setupRendering();
void runMainLoop();   // one message or one frame per turn until quitRequested
void runFrame();
void shutDown();
void windowProc(const WindowMessage* message);

// What a key does to the clock. now is asked only when the key needs the demo time, since
// asking a frozen clock sleeps.
struct KeyEffect {
    float freezeTime;
    int seek;  // 1: seek to seekTo (patterns)
    float seekTo;
    int quit;
};
KeyEffect keyEffect(int key, float freezeTime, float (*now)());

// ---- setup dialog ----
struct PlatformMode;
// A mode is offered when it has more than 31 bits per pixel and, unless widened, a size from
// 640 x 360 to 1920 x 1200.
int modeIsListed(const PlatformMode* mode, int widened);
// Runs the dialog (or answers it from VELD_SETUP); 1 for Run with displaySettings filled.
int runSetupDialog();
// The listed modes' numbers into modeNumbers (at most capacity); returns how many.
int listDisplayModes(int* modeNumbers, int capacity);
// Fills the Run fields of displaySettings from a VELD_SETUP value; a bad token is fatal.
void applySetupAnswer(const char* text, const int* modeNumbers, int count);

// ---- window and GL context ----
PlatformWindow* openWindow(int fullscreen, int depthBits, const char* caption, int x, int y,
                           WindowProcedure procedure);
int reopenWindowARB(int fullscreen, int depthBits, const char* caption, int x, int y,
                    WindowProcedure procedure, int multisample);
void swapBuffers();  // a no-op while the shell has no final window
void closeWindow();  // safe to call at any time, any number of times

// ---- extensions ----
int hasExtension(const char* name);
// 1 when name is one of the blank-separated words of list (a prefix of a word is not).
int extensionListHas(const char* list, const char* name);
void* getProcAddress(const char* name);
void initExtensions();
void checkAlphaBits();

// ---- capture mode ----
extern int captureFrame;
extern int screenshotIndex;
// The capture step of a frame: moves the soundtrack to captureFrame x 40 ms, counts the frame
// and returns its demo time. Ends the show once the whole soundtrack is captured.
float captureStep();
void writeScreenshot();
// Ends the progress line when the show stops before the capture is complete (Esc).
void finishCaptureProgress();
// The 54-byte header of a 24-bit bottom-up BMP whose rows are padded to 4 bytes.
void bmpHeader(unsigned char header[54], int width, int height);
int bmpRowBytes(int width);
