// The show's frame at fixed demo times, 1280x720, off screen: the program's own CPU work per
// frame (signals, clouds, shapes, blends, box and sprite vertices: everything before the
// frame's GL calls are issued) and the whole frame on this machine's driver.
// Run from the source tree (it loads data/) or pass --data DIR first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "demo/demo.h"
#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/shell.h"
#include "texture/texture.h"
#include "veldtest.h"

static const float times[] = {1.0f, 9.75f, 15.0f, 17.5f, 24.1f, 28.0f, 33.5f, 38.0f};

static void setUp() {
    static bool ready = false;
    if (ready) return;
    glTestContext(1280, 720);
    loadShowWithoutMusic("data");
    bandEnergy[2] = 4.0f;
    bandEnergy[3] = 2.0f;
    // Run the show up to the last time once, so every table is filled as in a real run.
    for (float t : times) drawFrame(t);
    glFinish();
    ready = true;
}

// The CPU half of a frame, in the order the scene does it, with the box and sprite vertices
// generated into scratch memory as the renderers would.
static void cpuFrame(float t) {
    SceneSignals s = sceneSignals(t, bandEnergy[2], bandEnergy[3]);
    if (t >= 26) placeStars(t);
    preparePointField(t, &s);
    Vec3 size = blendPointField(t, &s);
    void* mark = tempmalloc(0);
    float* v = (float*)tempmalloc(128 * 288);
    float* n = (float*)tempmalloc(128 * 288);
    float* tc = (float*)tempmalloc(128 * 288);
    int* idx = (int*)tempmalloc(128 * 96);
    for (int off = 0; off < FIELD_POINTS; off += 128)
        fillBoxBatch(fieldPos + off, fieldDir + off, 128, size.x, size.y, size.z, 0, v, n, tc, idx);
    benchmark::DoNotOptimize(v[0]);
    tmpfree(mark);
}

static void BM_FrameCpu(benchmark::State& state) {
    setUp();
    float t = times[state.range(0)];
    for (auto _ : state) cpuFrame(t);
    state.SetLabel("t=" + std::to_string(t));
}

static void BM_FrameWhole(benchmark::State& state) {
    setUp();
    float t = times[state.range(0)];
    for (auto _ : state) {
        drawFrame(t);
        glFinish();
    }
    state.SetLabel("t=" + std::to_string(t));
}

// Aggregates include the median of the repetitions.
BENCHMARK(BM_FrameCpu)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWhole)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (argc > 2 && strcmp(argv[1], "--data") == 0) {
        if (chdir(argv[2]) != 0) return 2;
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    } else if (access((std::string("data/") + ENVIRONMENT_PHOTO_FILE).c_str(), R_OK) != 0) {
        if (chdir(VELD_SOURCE_DIR) != 0) return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
