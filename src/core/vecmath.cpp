// Vector operations: float storage, double intermediates, rounded when stored.
#include "core/core.h"

#include <cmath>

Vec3 vec3Lerp(const Vec3* a, const Vec3* b, float t) {
    double s = 1.0 - (double)t;
    return Vec3{(float)(s * a->x + (double)t * b->x), (float)(s * a->y + (double)t * b->y),
                (float)(s * a->z + (double)t * b->z)};
}

Vec3 vec3Add(const Vec3* a, const Vec3* b) { return Vec3{a->x + b->x, a->y + b->y, a->z + b->z}; }
Vec3 vec3Sub(const Vec3* a, const Vec3* b) { return Vec3{a->x - b->x, a->y - b->y, a->z - b->z}; }
Vec3 vec3Mul(const Vec3* a, const Vec3* b) { return Vec3{a->x * b->x, a->y * b->y, a->z * b->z}; }

void triangleNormal(const Vec3* p0, const Vec3* p1, const Vec3* p2, Vec3* out) {
    double e0x = (double)p0->x - p2->x, e0y = (double)p0->y - p2->y, e0z = (double)p0->z - p2->z;
    double e1x = (double)p1->x - p2->x, e1y = (double)p1->y - p2->y, e1z = (double)p1->z - p2->z;
    out->x = (float)(e0y * e1z - e0z * e1y);
    out->y = (float)(e0z * e1x - e0x * e1z);
    out->z = (float)(e0x * e1y - e0y * e1x);
    float s = (float)(1.0 / sqrt((double)out->x * out->x + (double)out->y * out->y +
                                 (double)out->z * out->z));
    out->x *= s;
    out->y *= s;
    out->z *= s;
}
