/* Preloaded into veld by bench/av_offset: at every buffer swap, the mean brightness of the picture
 * being swapped in and the monotonic time just after the swap returned, one line each to the
 * file named by AV_SWAP_LOG ("seconds brightness"). Measures the program from outside: nothing
 * of veld's own is read. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

#ifndef GL_READ_FRAMEBUFFER
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_READ_FRAMEBUFFER_BINDING 0x8CAA
#endif

static FILE* out;
static void (*realSwap)(SDL_Window*);
static void (*drawableSize)(SDL_Window*, int*, int*);
static void (*bindFramebuffer)(GLenum, GLuint);
static unsigned char* pixels;
static size_t capacity;

static void setUp(void) {
    realSwap = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    drawableSize = (void (*)(SDL_Window*, int*, int*))dlsym(RTLD_NEXT, "SDL_GL_GetDrawableSize");
    void* (*procAddress)(const char*) = (void* (*)(const char*))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
    bindFramebuffer = (void (*)(GLenum, GLuint))procAddress("glBindFramebuffer");
    const char* path = getenv("AV_SWAP_LOG");
    out = path ? fopen(path, "w") : NULL;
}

/* The mean of every colour byte of the default framebuffer's back buffer. */
static double brightness(SDL_Window* window) {
    int width = 0, height = 0;
    drawableSize(window, &width, &height);
    size_t size = (size_t)width * height * 3;
    if (size > capacity) {
        free(pixels);
        pixels = malloc(size);
        capacity = pixels ? size : 0;
    }
    if (!pixels) return -1;
    GLint framebuffer = 0, readBuffer = 0, alignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glReadBuffer((GLenum)readBuffer);
    bindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)framebuffer);
    double sum = 0;
    for (size_t i = 0; i < size; i++) sum += pixels[i];
    return sum / (double)size;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    if (!realSwap) setUp();
    double level = out ? brightness(window) : 0;
    realSwap(window);
    if (!out) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "%.6f %.5f\n", now.tv_sec + now.tv_nsec / 1e9, level);
    fflush(out);
}
