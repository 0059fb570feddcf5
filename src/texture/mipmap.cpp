// The program's own mipmap chain: each level from the previous one by a separable 16-tap
// windowed sinc on squared colour (gamma 2) and plain alpha, borders treated as zero.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "render/glapi.h"
#include "texture/texture.h"

float mipmapKernel[16];

void computeMipmapKernel() {
    double sum = 0.0;
    for (int k = 0; k < 16; k++) {
        double t = k - 7.5;
        float x = (float)(1.4279921054840088 * t);
        float ax = std::fabs(x);
        float sinc = ax < 0.0001f ? 1.0f : (float)(std::sin((double)ax) / ax);
        double window = std::cos(0.19634891584936207 * t);
        mipmapKernel[k] = (float)(sinc * window * window);
        sum += mipmapKernel[k];
    }
    float r = (float)(1.0 / sum);
    for (int k = 0; k < 16; k++) mipmapKernel[k] = (float)((double)mipmapKernel[k] * r);
}

// One channel of one level: plane (w x h) in, plane (w' x h') out, through the accumulator.
static void filterPlane(float* plane, float* acc, int w, int h) {
    const float* kw = mipmapKernel;
    if (h > 1) {
        int rows = h + 16;
        memset(acc, 0, sizeof(float) * (size_t)rows * w);
        for (int k = 0; k < 16; k++)
            for (int y = 0; y < h; y++) {
                float* out = acc + (size_t)(y + k) * w;
                const float* in = plane + (size_t)y * w;
                for (int x = 0; x < w; x++) out[x] += kw[k] * in[x];
            }
        // Output row j is centred between input rows 2j and 2j+1.
        for (int j = 0; j < h / 2; j++)
            memcpy(plane + (size_t)j * w, acc + (size_t)(8 + 2 * j) * w, sizeof(float) * w);
        h /= 2;
    }
    if (w > 1) {
        int newW = w / 2;
        for (int y = 0; y < h; y++) {
            memset(acc, 0, sizeof(float) * (size_t)(w + 16));
            const float* in = plane + (size_t)y * w;
            for (int i = 0; i < w; i++)
                for (int k = 0; k < 16; k++) acc[i + k] += kw[k] * in[i];
            // Row y's input is fully in the accumulator before its shorter output overwrites it.
            float* out = plane + (size_t)y * newW;
            for (int i = 0; i < newW; i++) out[i] = acc[8 + 2 * i];
        }
    }
}

static uint8_t toByte(float value, int squared) {
    if (!(value > 0.0f)) return 0;  // the kernel's negative lobes can go below zero
    double b = (squared ? std::sqrt((double)value) : (double)value) * 255.9;
    return b >= 255.0 ? 255 : (uint8_t)(int)b;
}

void filterMipmapLevel(int* width, int* height, uint8_t* pixels, float* plane,
                       float* accumulator) {
    int w = *width, h = *height;
    int newW = w > 1 ? w / 2 : w, newH = h > 1 ? h / 2 : h;
    size_t count = (size_t)w * h;
    // Channels are independent and each touches only its own byte, so the new level can be
    // written over the old one in place.
    for (int c = 0; c < 4; c++) {
        int squared = c < 3;
        for (size_t i = 0; i < count; i++) {
            float v = (float)(pixels[i * 4 + c] * 0.00392156862745098);
            plane[i] = squared ? v * v : v;
        }
        filterPlane(plane, accumulator, w, h);
        size_t newCount = (size_t)newW * newH;
        for (size_t i = 0; i < newCount; i++) pixels[i * 4 + c] = toByte(plane[i], squared);
    }
    *width = newW;
    *height = newH;
}

void uploadFilteredMipmaps(int width, int height, uint8_t* pixels) {
    computeMipmapKernel();
    void* mark = tempmalloc(0);
    float* plane = (float*)tempmalloc(sizeof(float) * (size_t)width * height);
    float* accumulator = (float*)tempmalloc(sizeof(float) * (size_t)(width + 16) * (height + 16));

    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    int level = 1, w = width, h = height;
    do {
        filterMipmapLevel(&w, &h, pixels, plane, accumulator);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        level += 1;
    } while (w > 1 || h > 1);
    tmpfree(mark);
}
