// veld.com, the console launcher beside veld.exe. A prompt (cmd, PowerShell) finds veld.com
// first for "veld" and, as for any console program, waits for it: it starts veld.exe from its own
// folder with the same arguments and standard handles, waits for it, and returns its exit status.
// veld.exe is a GUI program, so a double click on it still opens no console; started from a
// prompt without this launcher, the prompt would return at once and lose its status.
#include <windows.h>

#include <cstdio>

// Ctrl+C and Ctrl+Break reach veld.exe too, which ends the show and exits with its own status:
// the launcher stays to hand that status on.
static BOOL WINAPI keepWaiting(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// The command line after the program's name, as the prompt passed it (quoting kept).
static const wchar_t* arguments(const wchar_t* line) {
    while (*line == L' ' || *line == L'\t') line++;
    if (*line == L'"') {
        line++;
        while (*line && *line != L'"') line++;
        if (*line) line++;
    } else {
        while (*line && *line != L' ' && *line != L'\t') line++;
    }
    return line;
}

int main() {
    // This program's own path with .exe for its extension: the launcher and veld.exe stay
    // together under any name and in any folder.
    static wchar_t exe[32768], command[32768 + 8];
    DWORD length = GetModuleFileNameW(nullptr, exe, 32768);
    wchar_t* dot = length && length < 32768 ? wcsrchr(exe, L'.') : nullptr;
    if (!dot || wcschr(dot, L'\\')) {
        fprintf(stderr, "veld: cannot tell where veld.exe is\n");
        return 1;
    }
    wcscpy(dot, L".exe");
    if (_snwprintf(command, sizeof command / sizeof *command, L"\"%ls\"%ls", exe,
                   arguments(GetCommandLineW())) < 0) {
        fprintf(stderr, "veld: the command line is too long\n");
        return 1;
    }
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    SetConsoleCtrlHandler(keepWaiting, TRUE);
    if (!CreateProcessW(exe, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        fprintf(stderr, "veld: cannot start %ls (Windows error %lu)\n", exe, GetLastError());
        return 1;
    }
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    return (int)status;
}
