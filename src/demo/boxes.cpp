// The box renderer: one oriented box per point, stretched along its direction, drawn in
// batches of 128 through client vertex arrays.
#include <cmath>

#include "demo/local.h"
#include "geometry/geometry.h"
#include "render/glapi.h"
#include "render/render.h"

enum { BOX_BATCH = 128 };

// Summed in float, unlike the core's vec3Normalise, which sums in double: every box corner of the
// show is made from exactly these roundings, so the two are not interchangeable.
static inline void normalise3(Vec3* v) {
    float len = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);
    // A zero vector stays zero: that box collapses to its point instead of becoming NaN.
    if (len > 0) {
        float s = 1.0f / len;
        v->x *= s;
        v->y *= s;
        v->z *= s;
    }
}

void fillBoxBatch(const Vec3* positions, Vec3* directions, int n, float a, float b, float c,
                  int normalise, float* vertices, float* normals, float* texcoords, int* indices) {
    static const float corner[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Corner order of the six faces: near quad, far quad (reversed), then the four sides.
    static const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1},
                                    {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (int j = 0; j < n; j++) {
        if (normalise) normalise3(&directions[j]);
        Vec3 P = positions[j], D = directions[j];
        Vec3 U = {0, D.z, -D.y};
        Vec3 V = vec3Cross(&U, &D);
        if (normalise) {
            normalise3(&U);
            normalise3(&V);
        }
        Vec3 k[8];
        const float su[4] = {-a, a, a, -a}, sv[4] = {-c, -c, c, c};
        for (int q = 0; q < 4; q++) {
            k[q] = Vec3{P.x + su[q] * U.x + sv[q] * V.x, P.y + su[q] * U.y + sv[q] * V.y,
                        P.z + su[q] * U.z + sv[q] * V.z};
            k[q + 4] = Vec3{k[q].x + 2 * b * D.x, k[q].y + 2 * b * D.y, k[q].z + 2 * b * D.z};
        }
        const Vec3 faceNormal[6] = {{-D.x, -D.y, -D.z}, D, {-V.x, -V.y, -V.z}, U, V, {-U.x, -U.y, -U.z}};
        float* vp = vertices + 72 * j;
        float* np = normals + 72 * j;
        float* tp = texcoords + 72 * j;
        for (int f = 0; f < 6; f++) {
            for (int q = 0; q < 4; q++) {
                const Vec3& v = k[faces[f][q]];
                *vp++ = v.x, *vp++ = v.y, *vp++ = v.z;
                *np++ = faceNormal[f].x, *np++ = faceNormal[f].y, *np++ = faceNormal[f].z;
                *tp++ = corner[q][0], *tp++ = corner[q][1], *tp++ = corner[q][2];
            }
        }
        for (int v = 0; v < 24; v++) indices[24 * j + v] = 24 * j + v;
    }
}

static void drawBoxBatch(const Vec3* positions, Vec3* directions, int n, float a, float b, float c,
                  int normalise, uint32_t flags) {
    void* mark = tempmalloc(0);
    float* vertices = (float*)tempmalloc((size_t)n * 288);
    float* texcoords = (float*)tempmalloc((size_t)n * 288);
    float* normals = (float*)tempmalloc((size_t)n * 288);
    int* indices = (int*)tempmalloc((size_t)n * 96);
    if (!vertices || !texcoords || !normals || !indices) {  // scratch exhausted under the override
        tmpfree(mark);
        return;
    }
    fillBoxBatch(positions, directions, n, a, b, c, normalise, vertices, normals, texcoords, indices);
    applyRenderFlags(flags);
    resetClientArrays();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    vgl::glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, 0, texcoords);
    vgl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, 0, texcoords);
    glDrawElements(GL_QUADS, 24 * n, GL_UNSIGNED_INT, indices);
    glPopClientAttrib();
    glPopAttrib();
    tmpfree(mark);
}

void drawBoxes(const Vec3* positions, Vec3* directions, int count, float a, float b, float c,
               int normalise, uint32_t flags) {
    for (int off = 0; off < count; off += BOX_BATCH) {
        int n = count - off < BOX_BATCH ? count - off : BOX_BATCH;
        drawBoxBatch(positions + off, directions + off, n, a, b, c, normalise, flags);
    }
}
