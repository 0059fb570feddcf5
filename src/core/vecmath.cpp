// Vector operations: float storage, double intermediates where lengths are taken, rounded when
// stored.
#include "core/core.h"

#include <cmath>

// Blends in double with weights 1−t and t and rounds each component once, so t = 0 gives a exactly
// and t = 1 gives b exactly.
Vec3 vec3Lerp(const Vec3* a, const Vec3* b, float t) {
    double s = 1.0 - (double)t;
    return Vec3{(float)(s * a->x + (double)t * b->x), (float)(s * a->y + (double)t * b->y),
                (float)(s * a->z + (double)t * b->z)};
}

Vec3 vec3Add(const Vec3* a, const Vec3* b) { return Vec3{a->x + b->x, a->y + b->y, a->z + b->z}; }
Vec3 vec3Sub(const Vec3* a, const Vec3* b) { return Vec3{a->x - b->x, a->y - b->y, a->z - b->z}; }
Vec3 vec3Mul(const Vec3* a, const Vec3* b) { return Vec3{a->x * b->x, a->y * b->y, a->z * b->z}; }

float vec3Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

Vec3 vec3Cross(const Vec3* a, const Vec3* b) {
    return Vec3{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

// Each coordinate is widened before squaring, so large floats neither overflow nor round until the
// caller converts.
double vec3LengthSquared(const Vec3* v) {
    return (double)v->x * v->x + (double)v->y * v->y + (double)v->z * v->z;
}

float vec3Length(const Vec3* v) { return (float)sqrt(vec3LengthSquared(v)); }

float vec3InverseLength(const Vec3* v) { return (float)(1.0 / sqrt(vec3LengthSquared(v))); }

// Multiplies by the inverse length instead of dividing; a zero vector gives 0 × infinity, so NaN.
void vec3Normalise(Vec3* v) {
    float s = vec3InverseLength(v);
    v->x *= s;
    v->y *= s;
    v->z *= s;
}

// Edges run from p2 in double; p0 = (1,0,0), p1 = (0,1,0), p2 = origin gives (0,0,1). A degenerate
// triangle comes out NaN.
void triangleNormal(const Vec3* p0, const Vec3* p1, const Vec3* p2, Vec3* out) {
    double e0x = (double)p0->x - p2->x, e0y = (double)p0->y - p2->y, e0z = (double)p0->z - p2->z;
    double e1x = (double)p1->x - p2->x, e1y = (double)p1->y - p2->y, e1z = (double)p1->z - p2->z;
    out->x = (float)(e0y * e1z - e0z * e1y);
    out->y = (float)(e0z * e1x - e0x * e1z);
    out->z = (float)(e0x * e1y - e0y * e1x);
    vec3Normalise(out);
}
