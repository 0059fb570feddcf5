// Message boxes of the system. The fatal path has already written the text on stderr.
#include <windows.h>

#include "core/core.h"
#include "platform/platform.h"

void platformMessageBox(int kind, const char* text) {
    if (!platformHasDesktop()) return;
    // Topmost: a box raised while the show covers the screen must not open behind it.
    UINT icon = kind == MESSAGE_ERROR ? MB_ICONERROR : MB_ICONWARNING;
    MessageBoxA(nullptr, text, "VELD", MB_OK | icon | MB_TOPMOST | MB_SETFOREGROUND);
}
