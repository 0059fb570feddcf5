// Particle drawing: the show's unsorted stars and the largest sorted set (262144).
// SelectParticles is the program's own key, sort and selection work alone; DrawParticles is the
// whole call including corner building and the driver, with tiny sprites so that rasterising
// does not dominate, and finished with glFinish.
#include <benchmark/benchmark.h>

#include <vector>

#include "demo/demo.h"
#include "particles/particles.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"
#include "veldtest.h"

static Texture* setUp() {
    static Texture texture = {0, 1, 1, 1, 1, 1, RF_NO_MIPMAP};
    if (!texture.glName) {
        glTestContext(256, 256);
        loadingDone = 1;
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &texture.glName);
        glBindTexture(GL_TEXTURE_2D, texture.glName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    return &texture;
}

// A cloud around the target, most of it in front of the eye, in a fixed pseudo-random order.
static std::vector<Vec3> cloud(int count) {
    std::vector<Vec3> p((size_t)count);
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) / 16777216.0f * 40.0f - 20.0f;
    };
    for (Vec3& v : p) v = Vec3{next(), next(), next()};
    return p;
}

static uint32_t flagsFor(int count) { return count > STAR_COUNT ? (uint32_t)PF_SORT : 0u; }

static void SelectParticles(benchmark::State& state) {
    int count = (int)state.range(0);
    std::vector<Vec3> positions = cloud(count);
    std::vector<int> order((size_t)count);
    Vec3 eye = {0, 0, -30}, target = {0, 0, 0};
    for (auto _ : state) {
        int kept = selectParticles(positions.data(), nullptr, count, &eye, &target,
                                   flagsFor(count), order.data());
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(SelectParticles)->Arg(STAR_COUNT)->Arg(SORT_CAPACITY)->Unit(benchmark::kMicrosecond);

static void DrawParticles(benchmark::State& state) {
    Texture* texture = setUp();
    int count = (int)state.range(0);
    std::vector<Vec3> positions = cloud(count);
    Camera camera = defaultCamera(30.0f);
    resetRenderState(&clearOnlyColor);
    applyCamera(&camera);
    for (auto _ : state) {
        drawParticles(texture, positions.data(), nullptr, nullptr, nullptr, nullptr, count,
                      &camera, 0.01f, 0.4f, flagsFor(count), RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DrawParticles)->Arg(STAR_COUNT)->Arg(SORT_CAPACITY)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
