// Message boxes through SDL. The fatal path has already written the text on stderr.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "platform/platform.h"

int platformHasDesktop() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return 0;
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void platformMessageBox(int kind, const char* text) {
    if (!platformHasDesktop()) return;
    Uint32 flags = kind == MESSAGE_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, "VELD", text, nullptr);
}
