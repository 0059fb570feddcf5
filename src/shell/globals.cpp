// The shell's globals, with their values before the setup dialog returns.
#include "shell/shell.h"

DisplaySettings displaySettings = {1024, 768, -1, 1, 0, 0, 1.2f, 0.75f};

int captureMode = 0;
std::atomic<int> quitRequested{0};
int loadingDone = 0;
int recreatingWindow = 0;
