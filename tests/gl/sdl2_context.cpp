/*
 * Answers glContextCurrent from SDL, true whenever SDL reports a GL context current on the calling
 * thread.
 */
#include <SDL.h>

#include "shell_fixture.h"

bool glContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }
