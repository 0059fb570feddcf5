// The window and its GL context, in two rounds: a first plain window whose context answers the
// capability checks, then the final window with alpha, depth and (when asked) multisampling.
#include <initializer_list>

#include "platform/platform.h"
#include "render/render.h"
#include "shell/local.h"

int recreatingWindow = 0;

// Written only here; the first set lives between openWindow and reopenWindowARB.
struct WindowSet {
    PlatformWindow* window;
    void* context;
    WindowProcedure procedure;
    int switchedMode;  // the display mode was changed and must come back
};
static WindowSet firstSet, finalSet;

static void destroyWindow(PlatformWindow* window, WindowProcedure procedure) {
    platformDestroyWindow(window);
    WindowMessage destroyed = {WINDOW_DESTROY, 0};
    if (procedure) procedure(&destroyed);
}

PlatformWindow* openWindow(int fullscreen, int depthBits, const char* caption, int x, int y,
                           WindowProcedure procedure) {
    PlatformMode mode;
    if (!platformDisplayMode(displaySettings.modeIndex, &mode)) return nullptr;
    displaySettings.width = mode.width;
    displaySettings.height = mode.height;
    GlFormat plain = {mode.bitsPerPixel, 0, depthBits, 0};
    // The drawable area is the mode's size: there is no frame allowance to add.
    PlatformWindow* window = platformCreateWindow(caption, x, y, mode.width, mode.height, &plain);
    if (!window) return nullptr;
    firstSet.window = window;
    firstSet.procedure = procedure;
    // In full screen the first window stays hidden and never switches the display: it lives only
    // for its context, and a mode it switched would be undone with it, before the final window
    // switches again. The viewer sees one switch, the final window's.
    platformShowCursor(!fullscreen);
    if (!fullscreen) platformShowWindow(window);
    firstSet.context = platformCreateContext(window);
    if (!firstSet.context) return nullptr;
    return window;
}

int reopenWindowARB(int fullscreen, int depthBits, const char* caption, int x, int y,
                    WindowProcedure procedure, int multisample) {
    if (firstSet.context) platformDeleteContext(firstSet.context);
    if (firstSet.window) {
        recreatingWindow = 1;
        destroyWindow(firstSet.window, firstSet.procedure);
        recreatingWindow = 0;
    }
    firstSet.window = nullptr;
    firstSet.context = nullptr;

    PlatformMode mode;
    if (!platformDisplayMode(displaySettings.modeIndex, &mode)) return 0;
    GlFormat wanted = {24, 8, depthBits, multisample ? 4 : 0};
    PlatformWindow* window = platformCreateWindow(caption, x, y, mode.width, mode.height, &wanted);
    if (!window) {
        // Only a missing pixel format is reported here; the caller names any other failure.
        if (!platformFormatMissing()) return 0;
        if (multisample)
            fatalError("Did not find any suitable pixelformats with multisampling, try without FSAA");
        else
            fatalError("Did not find any suitable pixelformats without multisampling, try with FSAA");
        return 0;
    }
    finalSet.window = window;
    finalSet.procedure = procedure;
    if (fullscreen) {
        // A refused mode is a window that could not be created, named by the system's result.
        if (!platformEnterFullscreen(window, &mode)) {
            fatalErrorf("Error occured while creating a window! (%s)", platformError());
            return 0;
        }
        finalSet.switchedMode = 1;
    }
    platformShowWindow(window);
    finalSet.context = platformCreateContext(window);
    if (!finalSet.context) return 0;
    presentWindow = window;
    return 1;
}

void openFinalWindow() {
    int multisample = displaySettings.antiAlias;
    if (!reopenWindowARB(displaySettings.fullscreen, 16, multisample ? "VELD (FSAA)" : "VELD", 0, 0,
                         windowProc, multisample))
        fatalError(multisample ? "Multisample init failed!" : "window init failed");
}

void closeWindow() {
    // A fatal error between the two rounds leaves only the first set.
    for (WindowSet* set : {&finalSet, &firstSet}) {
        if (set->context) {
            platformDeleteContext(set->context);
            set->context = nullptr;
        }
        if (set->window) {
            PlatformWindow* window = set->window;
            set->window = nullptr;
            if (presentWindow == window) presentWindow = nullptr;
            // SDL's reason stands in for the name of the failed result.
            if (set->switchedMode && !platformLeaveFullscreen(window))
                warningf("Error restoring display mode: %s", platformError());
            set->switchedMode = 0;
            destroyWindow(window, set->procedure);
        }
    }
    platformShowCursor(1);
}
