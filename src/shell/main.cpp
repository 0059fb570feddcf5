// Entry point: the command line, the start-up sequence, the loop, shutdown.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

int main(int argc, char** argv) {
    char tail[4096];
    commandTail(argc, argv, tail, sizeof tail);
    if (strcmp(tail, "--help") == 0 || strcmp(tail, "-h") == 0) {
        fputs(usageText, stdout);
        return 0;
    }
    captureMode = isCaptureTail(tail);
    errorShutdownHook = closeWindow;
    startDemo();
    runMainLoop();
    shutDown();
    return 0;
}
