// Generates the setup dialog's 320 x 100 banner: the program's name in glowing outlines over a
// small galaxy of box outlines and a star field, all from a fixed seed.
// Usage: make_banner [output.bmp]   (default src/platform/resources/banner.bmp)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/shell.h"

enum { W = 320, H = 100 };

struct Canvas {
    std::vector<float> r, g, b;
    Canvas() : r(W * H), g(W * H), b(W * H) {}
    void add(int x, int y, float cr, float cg, float cb) {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        r[y * W + x] += cr;
        g[y * W + x] += cg;
        b[y * W + x] += cb;
    }
};

static unsigned seed = 12345;
static float randomUnit() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0f;
}

// A line as a soft core plus a wide faint glow, by distance to the segment.
static void line(Canvas& c, float x0, float y0, float x1, float y1, float width, float cr, float cg,
                 float cb) {
    int minX = (int)fminf(x0, x1) - 12, maxX = (int)fmaxf(x0, x1) + 12;
    int minY = (int)fminf(y0, y1) - 12, maxY = (int)fmaxf(y0, y1) + 12;
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; y++)
        for (int x = minX; x <= maxX; x++) {
            float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = fminf(fmaxf(t, 0), 1);
            float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
            float d = sqrtf(ex * ex + ey * ey);
            float core = fmaxf(0, 1 - fmaxf(0, d - width * 0.5f));
            float glow = 0.22f * expf(-d * d / 30.0f);
            c.add(x, y, cr * (core + glow), cg * (core + glow), cb * (core + glow));
        }
}

static void box(Canvas& c, float x, float y, float s, float a, float k) {
    float px[4], py[4];
    for (int i = 0; i < 4; i++) {
        float angle = a + i * 1.5707963f;
        px[i] = x + s * cosf(angle);
        py[i] = y + s * sinf(angle);
    }
    for (int i = 0; i < 4; i++)
        line(c, px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 0.6f, 0.25f * k, 0.35f * k, 0.6f * k);
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "src/platform/resources/banner.bmp";
    Canvas c;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) c.add(x, y, 0.02f, 0.025f, 0.05f + 0.04f * y / H);
    for (int i = 0; i < 260; i++) {
        float k = randomUnit();
        c.add((int)(randomUnit() * W), (int)(randomUnit() * H), 0.3f * k, 0.35f * k, 0.5f * k);
    }
    // A two-armed spiral of small boxes on the right.
    for (int i = 0; i < 140; i++) {
        float u = randomUnit();
        float arm = (i & 1) * 3.1415927f;
        float angle = arm + u * 5.0f + randomUnit() * 0.5f;
        float radius = 4 + u * 38;
        float x = 272 + radius * cosf(angle) * 1.2f, y = 50 + radius * sinf(angle) * 0.75f;
        box(c, x, y, 1.2f + 2.0f * randomUnit(), randomUnit() * 6.283f, 0.6f + 0.6f * (1 - u));
    }
    // The letters V, E, L, D as strokes.
    static const float strokes[][4] = {
        {20, 24, 42, 76},  {42, 76, 64, 24},                                       // V
        {80, 24, 80, 76},  {80, 24, 112, 24}, {80, 50, 106, 50}, {80, 76, 112, 76}, // E
        {128, 24, 128, 76}, {128, 76, 160, 76},                                     // L
        {176, 24, 176, 76}, {176, 24, 194, 24}, {194, 24, 208, 38}, {208, 38, 208, 62},
        {208, 62, 194, 76}, {194, 76, 176, 76},                                     // D
    };
    for (auto& s : strokes) line(c, s[0], s[1], s[2], s[3], 2.2f, 0.75f, 0.85f, 1.0f);

    int rowBytes = bmpRowBytes(W);
    std::vector<unsigned char> pixels((size_t)rowBytes * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Rows bottom-up, blue first; a soft curve keeps the glow from clipping hard.
            unsigned char* p = &pixels[(size_t)(H - 1 - y) * rowBytes + x * 3];
            float v[3] = {c.b[y * W + x], c.g[y * W + x], c.r[y * W + x]};
            for (int k = 0; k < 3; k++) p[k] = (unsigned char)(255.0f * (1 - expf(-1.6f * v[k])) + 0.5f);
        }
    unsigned char header[54];
    bmpHeader(header, W, H);
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(header, 1, 54, f) != 54 || fwrite(pixels.data(), 1, pixels.size(), f) != pixels.size() ||
        fclose(f) != 0) {
        fprintf(stderr, "make_banner: could not write %s\n", path);
        return 1;
    }
    printf("make_banner: wrote %s\n", path);
    return 0;
}
