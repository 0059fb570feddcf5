// Entry point: the command line, the start-up sequence, the loop, shutdown.
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "platform/platform.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    platformInitProcess();
    char tail[4096];
    commandTail(argc, argv, tail, sizeof tail);
    if (strcmp(tail, "--help") == 0 || strcmp(tail, "-h") == 0) {
        fputs(usageText, stdout);
        return 0;
    }
    captureMode = isCaptureTail(tail);
    messageHook = platformMessageBox;
    errorShutdownHook = closeWindow;
    // A bad range or rate is found out before the dialog and the loading, not after.
    if (captureMode) readCaptureSettings();
    startDemo();
    runMainLoop();
    shutDown();
    return 0;
}
