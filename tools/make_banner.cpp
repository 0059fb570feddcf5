// Generates the setup dialog's 320 x 100 banner: the program's name in glowing outlines over a
// small galaxy of box outlines and a star field, all from a fixed seed. With --icon it draws the
// program's square icon from the same artwork: the galaxy filling the square behind a large V.
// Usage: make_banner [output.bmp]            (default src/platform/resources/banner.bmp)
//        make_banner --icon SIZE output.bmp  (tools/make_icons makes every size and format)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/shell.h"

struct Canvas {
    int w, h;
    std::vector<float> r, g, b;
    Canvas(int width, int height) : w(width), h(height), r(w * h), g(w * h), b(w * h) {}
    void add(int x, int y, float cr, float cg, float cb) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        r[y * w + x] += cr;
        g[y * w + x] += cg;
        b[y * w + x] += cb;
    }
};

static unsigned seed = 12345;
static float randomUnit() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0f;
}

// A line as a soft core plus a wide faint glow, by distance to the segment.
static void line(Canvas& c, float x0, float y0, float x1, float y1, float width, float cr, float cg,
                 float cb, float glowSpread = 30.0f) {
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
            float glow = 0.22f * expf(-d * d / glowSpread);
            c.add(x, y, cr * (core + glow), cg * (core + glow), cb * (core + glow));
        }
}

static void box(Canvas& c, float x, float y, float s, float a, float k, float width = 0.6f,
                float glowSpread = 30.0f) {
    float px[4], py[4];
    for (int i = 0; i < 4; i++) {
        float angle = a + i * 1.5707963f;
        px[i] = x + s * cosf(angle);
        py[i] = y + s * sinf(angle);
    }
    for (int i = 0; i < 4; i++)
        line(c, px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], width, 0.25f * k, 0.35f * k, 0.6f * k,
             glowSpread);
}

static void background(Canvas& c) {
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) c.add(x, y, 0.02f, 0.025f, 0.05f + 0.04f * y / c.h);
}

static void drawBanner(Canvas& c) {
    background(c);
    for (int i = 0; i < 260; i++) {
        float k = randomUnit();
        c.add((int)(randomUnit() * c.w), (int)(randomUnit() * c.h), 0.3f * k, 0.35f * k, 0.5f * k);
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
}

// The icon is drawn at its own size rather than scaled down from a large picture: strokes and
// glow widths grow with the size but never drop below a pixel, so 16x16 still reads as a V.
static void drawIcon(Canvas& c) {
    background(c);
    float u1 = c.w / 64.0f;  // artwork units: a 64 x 64 square
    int small = c.w < 48;    // fewer, dimmer boxes so that the V stays the shape that reads
    for (int i = 0; i < (c.w < 32 ? 16 : small ? 40 : 90); i++) {
        float u = randomUnit();
        float arm = (i & 1) * 3.1415927f;
        float angle = arm + u * 5.0f + randomUnit() * 0.5f;
        float radius = 3 + u * 28;
        float x = 32 + radius * cosf(angle), y = 34 + radius * sinf(angle) * 0.8f;
        box(c, x * u1, y * u1, fmaxf(1.0f, (1.2f + 1.8f * randomUnit()) * u1), randomUnit() * 6.283f,
            (small ? 0.2f : 0.5f) + (small ? 0.3f : 0.5f) * (1 - u), fmaxf(0.6f, 0.4f * u1), 3.0f * u1 * u1 + 1.0f);
    }
    float width = fmaxf(1.6f, 2.6f * u1);
    float glowSpread = 10.0f * u1 * u1 + 2.0f;
    line(c, 14 * u1, 12 * u1, 32 * u1, 54 * u1, width, 0.75f, 0.85f, 1.0f, glowSpread);
    line(c, 32 * u1, 54 * u1, 50 * u1, 12 * u1, width, 0.75f, 0.85f, 1.0f, glowSpread);
}

static int writeBmp(const Canvas& c, const char* path) {
    int rowBytes = bmpRowBytes(c.w);
    std::vector<unsigned char> pixels((size_t)rowBytes * c.h);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            // Rows bottom-up, blue first; a soft curve keeps the glow from clipping hard.
            unsigned char* p = &pixels[(size_t)(c.h - 1 - y) * rowBytes + x * 3];
            float v[3] = {c.b[y * c.w + x], c.g[y * c.w + x], c.r[y * c.w + x]};
            for (int k = 0; k < 3; k++) p[k] = (unsigned char)(255.0f * (1 - expf(-1.6f * v[k])) + 0.5f);
        }
    unsigned char header[54];
    bmpHeader(header, c.w, c.h);
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(header, 1, 54, f) != 54 || fwrite(pixels.data(), 1, pixels.size(), f) != pixels.size() ||
        fclose(f) != 0) {
        fprintf(stderr, "make_banner: could not write %s\n", path);
        return 1;
    }
    printf("make_banner: wrote %s\n", path);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--icon") == 0) {
        int size = atoi(argv[2]);
        if (size < 16 || size > 1024) {
            fprintf(stderr, "make_banner: icon size %s is not 16 to 1024\n", argv[2]);
            return 2;
        }
        Canvas c(size, size);
        drawIcon(c);
        return writeBmp(c, argv[3]);
    }
    Canvas c(320, 100);
    drawBanner(c);
    return writeBmp(c, argc > 1 ? argv[1] : "src/platform/resources/banner.bmp");
}
