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

// ---- window and GL context ----
void swapBuffers();
void closeWindow();

// ---- extensions ----
int hasExtension(const char* name);
void* getProcAddress(const char* name);
void initExtensions();
void checkAlphaBits();

// ---- capture mode ----
extern int captureFrame;
extern int screenshotIndex;
void writeScreenshot();
