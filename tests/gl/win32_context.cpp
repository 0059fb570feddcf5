// First: the system header defines near and far as macros, which would erase the camera's
// fields of those names in render.h.
#include "shell_fixture.h"

#include <windows.h>

bool glContextCurrent() { return wglGetCurrentContext() != nullptr; }
