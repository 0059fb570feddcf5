// Capture mode: a fixed step of music per frame, each finished frame written as a numbered
// 24-bit BMP, and a progress line on stderr.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "audio/audio.h"
#include "demo/demo.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/local.h"

int captureFrame = 0;
int screenshotIndex = 0;
CaptureSettings captureSettings = {25, 0, -1};

static struct {
    int firstFrame;  // of this run
    std::chrono::steady_clock::time_point start, lastReport;
} progress;

static double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void readCaptureSettings() {
    captureSettings = CaptureSettings{25, 0, -1};
    const char* fps = getenv("VELD_FPS");
    if (fps && *fps) {
        int value;
        const char* end = parseWholeNumber(fps, &value);
        if (!end || *end || value < 1 || value > MAX_CAPTURE_FPS) {
            fatalErrorf("VELD_FPS: \"%s\" is not a frame rate. Accepted: a whole number of frames per "
                        "second of music from 1 to %d, for example 25 (the default), 30, 50 or 60",
                        fps, MAX_CAPTURE_FPS);
            return;
        }
        captureSettings.fps = value;
    }
    const char* range = getenv("VELD_FRAMES");
    if (range && *range) {
        int first, last;
        const char* end = parseWholeNumber(range, &first);
        end = end && *end == '-' ? parseWholeNumber(end + 1, &last) : nullptr;
        if (!end || *end) {
            fatalErrorf("VELD_FRAMES: \"%s\" is not a range of frames. Accepted: FIRST-LAST, two frame "
                        "numbers as in vopFIRST.bmp and vopLAST.bmp, both included, for example 0-249",
                        range);
            return;
        }
        if (first > last) {
            fatalErrorf("VELD_FRAMES: \"%s\" holds no frames: FIRST must not be above LAST (FIRST-LAST, "
                        "both included, for example 0-249)", range);
            return;
        }
        captureSettings.first = first;
        captureSettings.last = last;
    }
}

int captureFrameCount(int lengthMs, int fps) {
    // Frame n is captured when its music position n x 1000 / fps lies before the end.
    return (int)(((long long)lengthMs * fps + 999) / 1000);
}

void beginCapture() {
    // Held still, the sound is heard exactly where each frame puts it, so the analysis and the
    // picture are the same on every run, and the device never runs to the end by itself.
    setMusicPaused(1);
    int lengthMs = musicLengthMillis();
    int fps = captureSettings.fps;
    int count = captureFrameCount(lengthMs, fps);
    if (captureSettings.last < 0) {
        captureSettings.last = count - 1;
    } else if (captureSettings.last >= count) {
        fatalErrorf("VELD_FRAMES: frames %d-%d reach beyond the soundtrack: its %d:%06.3f give frames 0 to "
                    "%d at %d frames per second", captureSettings.first, captureSettings.last,
                    lengthMs / 60000, lengthMs % 60000 / 1000.0, count - 1, fps);
        captureSettings.last = count - 1;
    }
    captureFrame = screenshotIndex = progress.firstFrame = captureSettings.first;
    // The frames before the first leave tables and shapes behind that later frames show.
    beginRunAt(millisToPatterns(frameMillis(captureFrame, fps)), fps);
}

static void reportProgress(int ms, int lengthMs, int last) {
    int done = captureFrame - progress.firstFrame;
    if (done == 1) progress.start = progress.lastReport = std::chrono::steady_clock::now();
    if (!last && done > 1 && secondsSince(progress.lastReport) < 0.25) return;
    progress.lastReport = std::chrono::steady_clock::now();
    double elapsed = secondsSince(progress.start);
    double rate = elapsed > 0 ? (done - 1) / elapsed : 0;
    int framesLeft = captureSettings.last - (captureFrame - 1);
    int left = rate > 0 && framesLeft > 0 ? (int)(framesLeft / rate + 0.5) : 0;
    char line[200];
    snprintf(line, sizeof line, "capture: frame %d, music %d:%06.3f of %d:%06.3f, %.1f frames/s, %d:%02d left ",
             captureFrame - 1, ms / 60000, ms % 60000 / 1000.0, lengthMs / 60000, lengthMs % 60000 / 1000.0,
             rate, left / 60, left % 60);
    showStatusLine(line);
    if (last) endStatusLine();
}

float captureStep() {
    int fps = captureSettings.fps;
    int ms = frameMillis(captureFrame, fps);
    seekMillis(ms);
    captureFrame += 1;
    // The capture clock, not the sound device, decides the end: every step of the soundtrack
    // gets its frame however long frames take to draw.
    int lengthMs = musicLengthMillis();
    int last = frameMillis(captureFrame, fps) >= lengthMs ||
               (captureSettings.last >= 0 && captureFrame > captureSettings.last);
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
    char name[32], partName[40];
    snprintf(name, sizeof name, "vop%05i.bmp", screenshotIndex);
    // Written under another name and renamed when complete: a full disk or a crash never
    // leaves a cut-off picture under a frame's name.
    snprintf(partName, sizeof partName, "%s.part", name);
    unsigned char header[54];
    bmpHeader(header, width, height);
    FILE* file = fopen(partName, "wb");
    int ok = file && fwrite(header, 1, 54, file) == 54 && fwrite(pixels, 1, size, file) == size;
    std::string reason = ok ? "" : strerror(errno);
    if (file && fclose(file) != 0 && ok) {
        ok = 0;
        reason = strerror(errno);
    }
    free(pixels);
    if (ok) {
        std::error_code error;
        std::filesystem::rename(partName, name, error);
        // The condition's text is strerror's on every system.
        if (error) ok = 0, reason = error.default_error_condition().message();
    }
    if (!ok) {
        if (file) remove(partName);
        // A missing frame would silently spoil the video: stop instead.
        fatalErrorf("Could not write %s: %s", name, reason.c_str());
    }
    screenshotIndex += 1;
}
