// Shared by the Windows back end's own files only.
#pragma once
#include <windows.h>

// A console's Ctrl+C, Ctrl+Break or close arrived and was not yet taken (process.cpp); taking it
// consumes it. platformPeekMessage hands it over as WINDOW_CLOSE, as a stop signal on Linux.
int win32TakeStopRequest();

// The window procedure's WM_CLOSE, which arrives sent rather than posted, waits in input.cpp for
// platformPeekMessage to hand it over as WINDOW_CLOSE.
void win32QueueClose();

// The dots per inch of the monitor the window is on, 96 where the system cannot tell.
UINT win32WindowDpi(HWND window);

// Faults the tests inject where wine cannot make them; all zero in the program.
struct Win32TestFaults {
    int hideChooser;  // wglChoosePixelFormatARB is not handed out, as by a driver without it
    LONG changeResult;  // non-zero: ChangeDisplaySettingsA answers this without switching
};
extern Win32TestFaults win32TestFaults;
