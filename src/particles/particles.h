// Particles: camera-facing sprite batches and their depth sort.
#pragma once
#include <cstdint>

#include "core/core.h"

struct Texture;
struct Camera;

// ---- depth sort ----
enum { SORT_CAPACITY = 262144 };
struct SortPair {
    float key;
    int32_t index;
};
extern SortPair sortPairs[SORT_CAPACITY];
extern SortPair sortScratch[SORT_CAPACITY];
extern uint32_t sortHistograms[4][256];

void veldRadixsort(uint32_t n);   // ascending by key, stable

// ---- sprite batches ----
void drawParticles(Texture* texture, Vec3* positions, Vec3* normals, float* rotations, float* sizes,
                   Color4* colours, int count, Camera* camera, float size, float colourScale,
                   uint32_t particleFlags, uint32_t renderFlags);
void drawParticleBatch(Texture* texture, Vec3* positions, Vec3* normals, float* rotations,
                       float* sizes, Color4* colours, int* order, int n, Vec3* right, Vec3* up,
                       float size, float colourScale, uint32_t particleFlags, uint32_t renderFlags);
void drawQuadArrays(Vec3* corners, float* texcoords, float* colours, int* indices, int indexCount);
