// Core utilities: the shared random generator, scalar helpers, vector maths and the scratch
// allocator. Everything here is plain global state used from the main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// The program's circle constant. It differs from pi in the sixth decimal; every angle the
// program forms uses it, so content depends on this exact value.
#define VELD_PI 3.141582653589793

// ---- random numbers and scalar maths ----
extern uint32_t randomSeed;   // content generators assign fixed values; nothing else resets it

int randomInt();              // 0..32767, the top 15 bits of the new state
float randomFloat();          // 0 .. ~1.000466
float easeCos(float x);       // clamped cosine ramp, 0 below 0, 1 above 1
float sinTurns(float x);      // table sine of an angle in turns
int nextPowerOfTwo(int n);    // 2..65536 for 2 <= n <= 65536, else 0

// ---- vector maths ----
struct Vec3 {
    float x, y, z;
};
struct Color4 {
    float r, g, b, a;
};

Vec3 vec3Lerp(const Vec3* a, const Vec3* b, float t);
Vec3 vec3Add(const Vec3* a, const Vec3* b);
Vec3 vec3Sub(const Vec3* a, const Vec3* b);
Vec3 vec3Mul(const Vec3* a, const Vec3* b);
void triangleNormal(const Vec3* p0, const Vec3* p1, const Vec3* p2, Vec3* out);

// ---- scratch allocator ----
enum { TEMP_ARENA_SIZE = 33554432 };
extern unsigned char tempArena[TEMP_ARENA_SIZE];
extern unsigned char* tempTop;

void* tempmalloc(size_t size);   // 16-byte aligned; tempmalloc(0) is a mark
void tmpfree(void* address);     // releases address and everything allocated after it
