// The platform layer: display modes, windows and GL contexts, window messages and keys, message
// boxes and the setup dialog's user interface. The sound library has a header of its own.
// Nothing above this folder sees SDL or GTK.
#pragma once

// 1 when a desktop can show windows and boxes: DISPLAY or WAYLAND_DISPLAY is set and
// SDL_VIDEODRIVER does not ask for the off-screen driver.
int platformHasDesktop();

enum { MESSAGE_ERROR = 0, MESSAGE_WARNING = 1 };
// Writes "VELD: " and the text as one line on stderr, then shows a box titled "VELD" when a
// desktop is there; a box waits for a click, so tests install messageHook instead of it.
void platformMessageBox(int kind, const char* text);
extern void (*messageHook)(int kind, const char* text);

// A GL entry point of the current context by name, or null.
void* platformGetProcAddress(const char* name);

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
// when the window or a matching visual cannot be had.
PlatformWindow* platformCreateWindow(const char* caption, int x, int y, int width, int height,
                                     const GlFormat* format);
// Makes the window full screen in mode (a real mode switch; headless: nothing to switch).
int platformEnterFullscreen(PlatformWindow* window, const PlatformMode* mode);
// Puts the desktop mode back; 0 with the reason in platformError() when that failed.
int platformLeaveFullscreen(PlatformWindow* window);
void platformShowWindow(PlatformWindow* window);
void platformDestroyWindow(PlatformWindow* window);
void platformShowCursor(int show);
// A context for the window, made current; null on failure.
void* platformCreateContext(PlatformWindow* window);
void platformDeleteContext(void* context);
void platformSwapWindow(PlatformWindow* window);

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
// for Run with answer filled, 0 for Exit or when the dialog was closed; 0 also when GTK cannot
// start. A failing step calls fail with its numbered message and goes on if fail returns.
// The dialog is off the screen when this returns.
int platformSetupDialog(const char* const* modeTexts, int modeCount, SetupAnswer* answer,
                        void (*fail)(const char* message));
// Tests drive the real dialog from here: called once with the GtkDialog when it is shown.
extern void (*setupDialogHook)(void* dialog);
