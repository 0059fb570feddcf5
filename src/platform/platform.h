// The operating-system contract: display modes, windows and GL contexts, window messages and
// keys, message boxes, the executable's folder, the process's stop requests and the setup dialog.
// Every other folder reaches the operating system through this header; the sound library has a
// header of its own (sound.h).
//
// A back end per system implements it, chosen by the folders the build compiles: on Linux sdl2/
// (SDL2) with gtk/ (the setup dialog in GTK 3) and the sound devices of pulse/ and alsa/; on
// Windows win32/ (the Win32 API). common/ holds what every system shares: the sound library's
// MP3 decoding, streams, clock and spectrum. local.h is the seam between a back end's own files.
//
// Every contract function has the same home file in each back end, named at its section below:
// paths.cpp, process.cpp, messagebox.cpp, display.cpp, input.cpp, dialog.cpp (gtk/dialog.cpp on
// Linux, where the dialog is GTK's rather than SDL's), and sounddevice.cpp behind sound.h.
#pragma once

// ---- the process (process.cpp) ----
// Called first by the entry point: on Windows, attaches to the console of whoever started the
// program so that its messages reach a terminal. On Linux, catches SIGTERM, SIGINT and SIGHUP:
// from then on each closes the window, or ends the setup dialog as Exit.
void platformInitProcess();

// ---- message boxes (messagebox.cpp) ----
// Shows a box titled "VELD" with the text when a desktop is there; kind is MESSAGE_ERROR or
// MESSAGE_WARNING of core/core.h. A box waits for a click: the shell installs this as the fatal
// path's message hook, tests install a recorder instead.
void platformMessageBox(int kind, const char* text);

// ---- the executable's folder (paths.cpp) ----
// The folder of the running executable, without a trailing separator, into dir; on Linux with
// symbolic links resolved, so a link elsewhere still leads to the installed files. 0 when the
// system cannot tell or the path does not fit (dir is then empty).
int platformExecutableDir(char* dir, int size);

// ---- display (display.cpp, as are windows and GL contexts) ----
// 1 when a desktop can show windows and boxes and someone is there to answer them. On Linux:
// DISPLAY or WAYLAND_DISPLAY is set and SDL_VIDEODRIVER does not ask for the off-screen driver.
// On Windows: VELD_HEADLESS is not set.
int platformHasDesktop();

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

// ---- window messages (input.cpp) ----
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

// ---- setup dialog (dialog.cpp: gtk/ on Linux, win32/ on Windows) ----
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

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// Tests drive the real dialog from here: called once with the dialog when it is shown.
extern void (*setupDialogHook)(void* dialog);
