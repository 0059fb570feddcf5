// The program's mipmap filter on the CPU, and each post-processing pass at 1280x720 on this
// machine's GL driver (glFinish inside the loop, so driver time counts).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"
#include "veldtest.h"

static void mipmapChain(benchmark::State& state) {
    int size = (int)state.range(0);
    computeMipmapKernel();
    std::vector<uint8_t> source((size_t)size * size * 4);
    for (size_t i = 0; i < source.size(); i++) source[i] = (uint8_t)(i * 37 + (i >> 9));
    std::vector<uint8_t> pixels(source.size());
    std::vector<float> plane((size_t)size * size), acc((size_t)(size + 16) * (size + 16));
    for (auto _ : state) {
        pixels = source;
        int w = size, h = size;
        do filterMipmapLevel(&w, &h, pixels.data(), plane.data(), acc.data());
        while (w > 1 || h > 1);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)source.size());
}
BENCHMARK(mipmapChain)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);

// The same with the uploads of every level, as createSolidTexture does it.
static void mipmapUpload(benchmark::State& state) {
    int size = (int)state.range(0);
    glTestContext(64, 64);
    std::vector<uint8_t> pixels((size_t)size * size * 4);
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 200);
        uploadFilteredMipmaps(size, size, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(mipmapUpload)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);

// Decoding the largest photograph, and the whole texture with GLU's mipmaps.
static void jpegDecode(benchmark::State& state) {
    std::string path = sourcePath(std::string("data/") + BACKGROUND_PHOTO_FILE);
    for (auto _ : state) {
        int w, h;
        uint8_t* rgb = loadJpegPixels(path.c_str(), &w, &h, 65536);
        benchmark::DoNotOptimize(rgb);
        free(rgb);
    }
}
BENCHMARK(jpegDecode)->Unit(benchmark::kMillisecond);

static void jpegTexture(benchmark::State& state) {
    glTestContext(64, 64);
    loadingDone = 1;
    std::string path = sourcePath(std::string("data/") + BACKGROUND_PHOTO_FILE);
    for (auto _ : state) {
        Texture* t = createJpegTexture(path.c_str(), 1, 1, 1, 0);
        glFinish();
        // The GL texture goes; its record stays, as every texture's does (records are never
        // freed, and freeing one aborts the run).
        glDeleteTextures(1, &t->glName);
    }
}
BENCHMARK(jpegTexture)->Unit(benchmark::kMillisecond);

struct PassFixture {
    RenderTarget* source;
    RenderTarget* dest;
    RenderTarget* half;
};

static PassFixture& passFixture() {
    static PassFixture f = [] {
        glTestContext(1280, 720);
        initRenderTargets();
        loadingDone = 1;
        loadShaderEntryPoints();
        buildPostPrograms();
        PassFixture p;
        p.source = createRenderTarget(1280, 720, 0);
        p.dest = createRenderTarget(1280, 720, 0);
        p.half = createRenderTarget(640, 360, 0);
        // something with edges to filter: a few bands of colour
        pushRenderTarget(p.source);
        resetRenderState(&clearOnlyColor);
        setOrtho();
        for (int i = 0; i < 8; i++) {
            glColor3f(i & 1, (i >> 1) & 1, 0.5f);
            glRectf(-1 + i * 0.25f, -1, -1 + i * 0.25f + 0.2f, 1);
        }
        popRenderTarget();
        return p;
    }();
    return f;
}

static const Color4 white = {1, 1, 1, 1};
static const Color4 outlineColour = {0.5f, 0.5f, 0.6f, 1};

static void blurPass1280(benchmark::State& state) {
    PassFixture& f = passFixture();
    pushRenderTarget(f.dest);
    for (auto _ : state) {
        blurPass(f.source, &white, 1.0f);
        glFinish();
    }
    popRenderTarget();
}
BENCHMARK(blurPass1280)->Unit(benchmark::kMillisecond);

static void outlinePass1280(benchmark::State& state) {
    PassFixture& f = passFixture();
    pushRenderTarget(f.dest);
    for (auto _ : state) {
        outlinePass(f.source, 1.0f, 0.0f, 1.0f, 0.0f, &outlineColour);
        glFinish();
    }
    popRenderTarget();
}
BENCHMARK(outlinePass1280)->Unit(benchmark::kMillisecond);

// Downsample from 1280x720 into half size, as the first glow level does.
static void downsamplePass1280(benchmark::State& state) {
    PassFixture& f = passFixture();
    pushRenderTarget(f.half);
    for (auto _ : state) {
        downsamplePass(f.source, &white);
        glFinish();
    }
    popRenderTarget();
}
BENCHMARK(downsamplePass1280)->Unit(benchmark::kMillisecond);

// The composite's draw of one full-size target onto another.
static void drawRenderTarget1280(benchmark::State& state) {
    PassFixture& f = passFixture();
    pushRenderTarget(f.dest);
    for (auto _ : state) {
        drawRenderTarget(f.source, &white, RF_BLEND_ADD | RF_NO_DEPTH);
        glFinish();
    }
    popRenderTarget();
}
BENCHMARK(drawRenderTarget1280)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
