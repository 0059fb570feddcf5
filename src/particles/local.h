// Shared by the particle files only.
#pragma once
#include "particles/particles.h"

enum { PARTICLE_BATCH = 1024 };
// Draws particles order[0 .. n-1], n <= PARTICLE_BATCH, with the given camera axes.
void drawParticleBatch(Texture* texture, Vec3* positions, Vec3* normals, float* rotations,
                       float* sizes, Color4* colours, int* order, int n, Vec3* right, Vec3* up,
                       float size, float colourScale, uint32_t particleFlags, uint32_t renderFlags);
