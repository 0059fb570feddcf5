// Particles: camera-facing sprite batches and their depth sort.
#pragma once
#include <cstdint>

#include "core/core.h"

struct Texture;
struct Camera;

// ---- sprite batches ----
// Particle flags: a word of their own, separate from the render flags.
enum : uint32_t {
    PF_CULL_BY_NORMAL = 0x1,  // drop particles whose normal faces away from the eye
    PF_SORT = 0x2,            // draw far to near
    PF_NEAR_TO_FAR = 0x4,     // negated keys, sorted, nothing dropped
    PF_ROTATE = 0x8,          // per-particle rotations in turns, or random angles
    PF_KEEP_ALL = 0x10,       // also draw particles on or behind the eye plane
};
enum { SORT_CAPACITY = 262144 };

// Draws camera-facing quads with the current matrices; only the camera's eye and target are
// read. count is at most SORT_CAPACITY; more is a fatal error. GL state and the scratch level
// are left as they were (blend factors apart, as with every pushState user).
void drawParticles(Texture* texture, Vec3* positions, Vec3* normals, float* rotations, float* sizes,
                   Color4* colours, int count, Camera* camera, float size, float colourScale,
                   uint32_t particleFlags, uint32_t renderFlags);
// Fills the sprite tables on its first call, taking PARTICLE_ANGLES values of the shared random
// generator; the first batch drawn calls it unless someone did before.
void fillParticleTables();

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// ---- depth sort ----
struct SortPair {
    float key;
    int32_t index;
};
extern SortPair sortPairs[SORT_CAPACITY];
void veldRadixsort(uint32_t n);   // ascending by key, stable, on sortPairs[0 .. n-1]

// ---- selection ----
// The depth keys and selection of drawParticles, without GL: writes the (key, index) pairs into
// sortPairs, sorts them when the flags ask, and appends the indices to draw, in drawing order,
// to order (count entries). Returns how many were kept.
int selectParticles(const Vec3* positions, const Vec3* normals, int count, const Vec3* eye,
                    const Vec3* target, uint32_t particleFlags, int* order);
// ---- tables ----
enum { PARTICLE_ANGLES = 1024 };
// Tables of the batch routine, filled by fillParticleTables and never changed after.
extern int particleTablesFilled;
extern int particleRandomAngle[PARTICLE_ANGLES];
extern float particleAngleSin[PARTICLE_ANGLES];  // index 0 is the angle -PI/4
extern float particleAngleCos[PARTICLE_ANGLES];
// The identity index list 0, 1, 2, ... of the largest batch so far; it only grows.
extern int* quadIndexBuffer;
extern int quadIndexCapacity;
