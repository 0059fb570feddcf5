// The one way of failing: a stderr line and the box, the desktop put back, exit status 1.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"

void (*messageHook)(int kind, const char* text) = nullptr;
void (*errorShutdownHook)() = nullptr;

// vsnprintf cuts longer texts at 7999 bytes and always terminates them.
static char fatalBuffer[8000];
static char warningBuffer[8000];
static int fatalEntered = 0;
static int statusLineOpen = 0;

void showStatusLine(const char* text) {
    fprintf(stderr, "\r%s", text);
    fflush(stderr);
    statusLineOpen = 1;
}

void endStatusLine() {
    if (statusLineOpen) {
        fputc('\n', stderr);
        fflush(stderr);
    }
    statusLineOpen = 0;
}

// Every message reaches stderr first, so a run without a desktop (or whose box never gets its
// click) still says what happened.
static void report(int kind, const char* text) {
    if (!text) text = "(null)";
    size_t n = strlen(text);
    endStatusLine();
    fprintf(stderr, "VELD: %s%s", text, (n && text[n - 1] == '\n') ? "" : "\n");
    fflush(stderr);
    if (messageHook) messageHook(kind, text);
}

void fatalError(const char* message) {
    report(MESSAGE_ERROR, message);
    if (getenv("FUCK_VELD")) return;
    // A second failure while the desktop is being restored must not loop back into the hook.
    if (!fatalEntered) {
        fatalEntered = 1;
        if (errorShutdownHook) errorShutdownHook();
    }
    // Status 1: a failure must never look like a normal end to whoever started the program.
    exit(1);
}

void fatalErrorf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(fatalBuffer, sizeof(fatalBuffer), format, args);
    va_end(args);
    fatalError(fatalBuffer);
}

void warning(const char* message) { report(MESSAGE_WARNING, message); }

void warningf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(warningBuffer, sizeof(warningBuffer), format, args);
    va_end(args);
    warning(warningBuffer);
}
