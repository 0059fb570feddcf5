// Display modes, windows and GL contexts on SDL2. Without a desktop everything runs on SDL's
// off-screen driver: a real Mesa context through EGL, no window on any screen.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// The off-screen driver reports one all-zero mode, so it gets this list of common modes.
static const int headlessModes[][2] = {
    {640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 800},
    {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050},
    {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160},
};

int platformHasDesktop() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return 0;
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

static struct {
    int started;
    int headless;
    int formatMissing;  // the last window failed for its format alone
    char error[512];
} display;

static void noteError(const char* what) {
    snprintf(display.error, sizeof display.error, "%s: %s", what, SDL_GetError());
}

const char* platformError() { return display.error; }

int platformInitVideo() {
    if (display.started) return 1;
    display.headless = !platformHasDesktop();
    if (display.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL would otherwise report an empty queue once per pump with events still waiting, and
    // a frame would run between a close and its quit.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        noteError("SDL video");
        return 0;
    }
    // Destroying the only GL window would otherwise unload libGL between the two rounds of
    // window creation.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        noteError("OpenGL library");
        return 0;
    }
    display.started = 1;
    return 1;
}

int platformDisplayMode(int index, PlatformMode* mode) {
    if (!display.started || index < 0) return 0;
    memset(mode, 0, sizeof *mode);
    const char* name = SDL_GetDisplayName(0);
    snprintf(mode->device, sizeof mode->device, "%s", name ? name : "Display 0");
    if (display.headless) {
        if (index >= (int)(sizeof headlessModes / sizeof headlessModes[0])) return 0;
        mode->width = headlessModes[index][0];
        mode->height = headlessModes[index][1];
        mode->bitsPerPixel = 32;
        mode->refreshRate = 60;
        return 1;
    }
    SDL_DisplayMode m;
    if (index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &m) != 0) return 0;
    mode->width = m.w;
    mode->height = m.h;
    // X11 calls the ordinary 32-bit desktop "24 bits in 4 bytes"; what counts is the storage.
    mode->bitsPerPixel = SDL_BYTESPERPIXEL(m.format) * 8;
    mode->refreshRate = m.refresh_rate;
    return 1;
}

static SDL_Window* createGlWindow(const char* caption, int x, int y, int width, int height,
                                  const GlFormat* format) {
    int channel = format->colorBits >= 24 ? 8 : 5;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format->alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format->depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format->samples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format->samples);
    return SDL_CreateWindow(caption, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

PlatformWindow* platformCreateWindow(const char* caption, int x, int y, int width, int height,
                                     const GlFormat* format) {
    display.formatMissing = 0;
    SDL_Window* window = createGlWindow(caption, x, y, width, height, format);
    if (window) return (PlatformWindow*)window;
    noteError("window");
    // SDL says only that the window failed. When one with the plainest format can be had, it
    // was the format: no visual or configuration of the driver fits it.
    GlFormat plainest = {16, 0, 0, 0};
    if (SDL_Window* probe = createGlWindow(caption, x, y, width, height, &plainest)) {
        SDL_DestroyWindow(probe);
        display.formatMissing = 1;
    }
    return nullptr;
}

int platformFormatMissing() { return display.formatMissing; }

int platformEnterFullscreen(PlatformWindow* window, const PlatformMode* mode) {
    if (display.headless) return 1;
    SDL_DisplayMode wanted = {0, mode->width, mode->height, mode->refreshRate, nullptr};
    SDL_DisplayMode found;
    if (!SDL_GetClosestDisplayMode(0, &wanted, &found) ||
        SDL_SetWindowDisplayMode((SDL_Window*)window, &found) != 0 ||
        SDL_SetWindowFullscreen((SDL_Window*)window, SDL_WINDOW_FULLSCREEN) != 0) {
        noteError("display mode");
        return 0;
    }
    return 1;
}

int platformLeaveFullscreen(PlatformWindow* window) {
    if (display.headless || !window) return 1;
    if (SDL_SetWindowFullscreen((SDL_Window*)window, 0) != 0) {
        snprintf(display.error, sizeof display.error, "%s", SDL_GetError());
        return 0;
    }
    return 1;
}

void platformShowWindow(PlatformWindow* window) {
    SDL_ShowWindow((SDL_Window*)window);
    SDL_RaiseWindow((SDL_Window*)window);
}

void platformDestroyWindow(PlatformWindow* window) { SDL_DestroyWindow((SDL_Window*)window); }

void platformShowCursor(int show) {
    if (display.started) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void* platformCreateContext(PlatformWindow* window) {
    SDL_GLContext context = SDL_GL_CreateContext((SDL_Window*)window);
    if (!context) {
        noteError("GL context");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent((SDL_Window*)window, context) != 0) {
        noteError("GL context");
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

int platformMakeCurrent(PlatformWindow* window, void* context) {
    if (SDL_GL_MakeCurrent((SDL_Window*)window, (SDL_GLContext)context) != 0) {
        noteError("GL context");
        return 0;
    }
    return 1;
}

void platformDeleteContext(void* context) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext((SDL_GLContext)context);
}

void platformSwapWindow(PlatformWindow* window) { SDL_GL_SwapWindow((SDL_Window*)window); }

void* platformGetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
