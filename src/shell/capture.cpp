// Capture mode: a fixed step of music per frame, each finished frame written as a numbered
// 24-bit BMP, and a progress line on stderr.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/audio.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/local.h"

int captureFrame = 0;
int screenshotIndex = 0;

static struct {
    std::chrono::steady_clock::time_point start, lastReport;
    int reported;  // a progress line is on screen
} progress;

static double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

static void reportProgress(int ms, int lengthMs, int last) {
    if (captureFrame == 1) progress.start = progress.lastReport = std::chrono::steady_clock::now();
    if (!last && progress.reported && secondsSince(progress.lastReport) < 0.25) return;
    progress.lastReport = std::chrono::steady_clock::now();
    double elapsed = secondsSince(progress.start);
    double rate = elapsed > 0 ? (captureFrame - 1) / elapsed : 0;
    int framesLeft = (lengthMs - ms + CAPTURE_STEP_MS - 1) / CAPTURE_STEP_MS - 1;
    int left = rate > 0 && framesLeft > 0 ? (int)(framesLeft / rate + 0.5) : 0;
    fprintf(stderr, "\rcapture: frame %d, music %d:%06.3f of %d:%06.3f, %.1f frames/s, %d:%02d left ",
            captureFrame - 1, ms / 60000, ms % 60000 / 1000.0, lengthMs / 60000,
            lengthMs % 60000 / 1000.0, rate, left / 60, left % 60);
    if (last) fputc('\n', stderr);
    fflush(stderr);
    progress.reported = !last;
}

void finishCaptureProgress() {
    if (progress.reported) fputc('\n', stderr);
    progress.reported = 0;
}

float captureStep() {
    // Held still, the sound is heard exactly where each frame puts it, so the analysis and the
    // picture are the same on every run, and the device never runs to the end by itself.
    if (captureFrame == 0) setMusicPaused(1);
    int ms = (int)(captureFrame * (double)CAPTURE_STEP_MS);
    seekMillis(ms);
    captureFrame += 1;
    // The capture clock, not the sound device, decides the end: every 40 ms of the soundtrack
    // gets its frame however long frames take to draw.
    int lengthMs = musicLengthMillis();
    int last = captureFrame * (double)CAPTURE_STEP_MS >= lengthMs;
    if (last) quitRequested += 1;
    reportProgress(ms, lengthMs, last);
    return millisToPatterns(ms);
}

void writeScreenshot() {
    int width = displaySettings.width, height = displaySettings.height;
    int rowBytes = bmpRowBytes(width);
    size_t size = (size_t)rowBytes * height;
    unsigned char* pixels = (unsigned char*)calloc(size ? size : 1, 1);
    // Rows of a 4-byte pack alignment are exactly the BMP's padded rows, bottom-up like GL's.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    for (int y = 0; y < height; y++) {
        unsigned char* row = pixels + (size_t)y * rowBytes;
        for (int x = 0; x < width * 3; x += 3) {
            unsigned char red = row[x];
            row[x] = row[x + 2];
            row[x + 2] = red;
        }
    }
    char name[32];
    snprintf(name, sizeof name, "vop%05i.bmp", screenshotIndex);
    unsigned char header[54];
    bmpHeader(header, width, height);
    FILE* file = fopen(name, "wb");
    int ok = file && fwrite(header, 1, 54, file) == 54 && fwrite(pixels, 1, size, file) == size;
    int savedErrno = errno;
    if (file && fclose(file) != 0 && ok) {
        ok = 0;
        savedErrno = errno;
    }
    free(pixels);
    // A missing frame would silently spoil the video: stop instead.
    if (!ok) fatalErrorf("Could not write %s: %s", name, strerror(savedErrno));
    screenshotIndex += 1;
}
