/* Preloaded into veld by bench/av_offset: what each frame shows and when it is on screen, seen from
 * outside through the libraries veld calls. The first camera of a frame (the first gluLookAt
 * after a swap: eye and target, a smooth function of the music time the frame shows) is logged at
 * the swap with the monotonic time just after the swap returned, one line per frame to the file
 * named by AV_SWAP_LOG ("seconds eyeX eyeY eyeZ targetX targetY targetZ"). Frames without a
 * camera (the loading screen) are not logged. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef void (*LookAt)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);

static FILE* out;
static int opened;
static int haveCamera;
static double camera[6];

static void setUp(void) {
    opened = 1;
    const char* path = getenv("AV_SWAP_LOG");
    out = path ? fopen(path, "w") : NULL;
}

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble tx, GLdouble ty, GLdouble tz, GLdouble ux,
               GLdouble uy, GLdouble uz) {
    static LookAt real;
    if (!real) real = (LookAt)dlsym(RTLD_NEXT, "gluLookAt");
    if (!haveCamera) {
        camera[0] = ex, camera[1] = ey, camera[2] = ez, camera[3] = tx, camera[4] = ty, camera[5] = tz;
        haveCamera = 1;
    }
    real(ex, ey, ez, tx, ty, tz, ux, uy, uz);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*);
    if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (!opened) setUp();
    real(window);
    if (!out || !haveCamera) return;
    haveCamera = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "%.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", now.tv_sec + now.tv_nsec / 1e9, camera[0], camera[1],
            camera[2], camera[3], camera[4], camera[5]);
    fflush(out);
}
