// The executable's own folder, from the module's file name.
#include <windows.h>

#include "platform/platform.h"

int platformExecutableDir(char* dir, int size) {
    if (size <= 0) return 0;
    dir[0] = 0;
    wchar_t wide[32768];
    DWORD length = GetModuleFileNameW(nullptr, wide, sizeof wide / sizeof wide[0]);
    if (length == 0 || length >= sizeof wide / sizeof wide[0]) return 0;
    DWORD slash = length;
    while (slash > 0 && wide[slash - 1] != L'\\' && wide[slash - 1] != L'/') slash--;
    if (slash == 0) return 0;
    // "C:\veld.exe" keeps "C:\"; deeper folders lose the separator.
    wide[slash > 3 ? slash - 1 : slash] = 0;
    // Data files are opened by narrow names in the ANSI code page: a folder whose name that code
    // page cannot spell is reported as unknown rather than turned into a wrong path.
    BOOL lossy = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, dir, size, nullptr, &lossy);
    if (bytes <= 0 || lossy) {
        dir[0] = 0;
        return 0;
    }
    return 1;
}
