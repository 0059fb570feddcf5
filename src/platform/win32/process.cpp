// The process around the show: the console that started it, and the console's stop events.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/local.h"
#include "platform/win32/resource.h"

static volatile LONG stopRequested;

int win32TakeStopRequest() { return InterlockedExchange(&stopRequested, 0) != 0; }

// The setup dialog of this process, when it is open.
static HWND openSetupDialog() {
    HWND dialog = FindWindowA(MAKEINTRESOURCEA(32770), "ORVO");
    DWORD owner = 0;
    if (dialog) GetWindowThreadProcessId(dialog, &owner);
    return owner == GetCurrentProcessId() ? dialog : nullptr;
}

// Runs on a thread of its own that the system starts. Every stop a console can send ends the
// show as a closed window does, so the desktop's mode comes back and the status is 0.
static BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    InterlockedExchange(&stopRequested, 1);
    // The dialog runs its own message loop: it is answered as Exit.
    if (HWND dialog = openSetupDialog()) PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), 0);
    // After a close, log-off or shut-down the system ends the process once this returns; the main
    // thread gets the few seconds Windows allows to close the window and put the mode back, and
    // its exit ends this thread.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(4500);
    return TRUE;
}

void platformInitProcess() {
    // A GUI program has no console of its own. Started from one, it writes its messages and the
    // capture's progress there and takes the console's stop events; started by a double click,
    // nowhere (and no console opens).
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!GetStdHandle(STD_ERROR_HANDLE) || GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN)
            freopen("CONOUT$", "w", stderr);
        if (!GetStdHandle(STD_OUTPUT_HANDLE) || GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN)
            freopen("CONOUT$", "w", stdout);
    }
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
