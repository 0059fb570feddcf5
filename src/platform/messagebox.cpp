// Message boxes through SDL, always mirrored on stderr so headless runs see every message.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// When set, gets every message instead of the SDL box, after the stderr copy has been written.
void (*messageHook)(int kind, const char* text) = nullptr;

// 1 only when DISPLAY or WAYLAND_DISPLAY is non-empty; SDL's offscreen or dummy video driver gives
// 0 even then.
int platformHasDesktop() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return 0;
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void platformMessageBox(int kind, const char* text) {
    if (!text) text = "(null)";
    size_t n = strlen(text);
    // A newline is added only when the text lacks one: "a\n" prints one newline, and "" prints a
    // bare newline.
    fprintf(stderr, "VELD: %s%s", text, (n && text[n - 1] == '\n') ? "" : "\n");
    fflush(stderr);
    if (messageHook) {
        messageHook(kind, text);
        return;
    }
    // Without a desktop, the stderr line is the only trace.
    if (!platformHasDesktop()) return;
    Uint32 flags = kind == MESSAGE_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, "VELD", text, nullptr);
}

void* platformGetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
