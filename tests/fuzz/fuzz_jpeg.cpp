// libFuzzer target: any bytes as a photograph. The loader reads from a file, so each input is
// written to one first. Every failure must be a fatal error naming the file, which returns here
// (FUCK_VELD), never a crash, a hang or an allocation beyond the loader's budget.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "texture/texture.h"

// Small enough that every accepted picture decodes quickly; the budget and the driver's limit
// have tests of their own.
enum { FUZZ_MAX_SIDE = 2048 };

static std::string inputPath;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("FUCK_VELD", "1", 1);
    char name[] = "/tmp/veld-fuzz-jpeg.XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    close(fd);
    inputPath = name;
    atexit([] { unlink(inputPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen(inputPath.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) abort();
    int w = 0, h = 0;
    uint8_t* rgb = loadJpegPixels(inputPath.c_str(), &w, &h, FUZZ_MAX_SIDE);
    if (rgb && (w < 1 || h < 1 || w > FUZZ_MAX_SIDE || h > FUZZ_MAX_SIDE)) abort();
    // Touch the last byte: a buffer shorter than the picture shows up here under ASan.
    if (rgb) {
        volatile uint8_t last = rgb[(size_t)w * h * 3 - 1];
        (void)last;
    }
    free(rgb);
    return 0;
}
