// Message boxes through SDL. The fatal path has already written the text on stderr.
#include <SDL.h>

#include "core/core.h"
#include "platform/platform.h"

void platformMessageBox(int kind, const char* text) {
    if (!platformHasDesktop()) return;
    Uint32 flags = kind == MESSAGE_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, "VELD", text, nullptr);
}
