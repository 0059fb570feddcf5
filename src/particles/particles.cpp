// Particle selection and drawing: depth keys along the viewing direction, the optional sort,
// culling by eye plane and by normal, then batches of camera-facing quads.
#include "particles/local.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

#include <cmath>

int selectParticles(const Vec3* positions, const Vec3* normals, int count, const Vec3* eye,
                    const Vec3* target, uint32_t particleFlags, int* order) {
    if (count <= 0) return 0;
    // The key is 0 on the plane through the eye and 1 on the plane through the target.
    Vec3 v = vec3Sub(target, eye);
    float L = vec3Length(&v);
    float L2 = L * L;
    Vec3 k = {v.x / L2, v.y / L2, v.z / L2};

    void* mark = tempmalloc(0);
    bool cull = (particleFlags & PF_CULL_BY_NORMAL) != 0;
    Vec3* directions = cull ? (Vec3*)tempmalloc(sizeof(Vec3) * (size_t)count) : nullptr;
    float sign = (particleFlags & PF_NEAR_TO_FAR) ? -1.0f : 1.0f;
    for (int i = 0; i < count; i++) {
        Vec3 d = vec3Sub(&positions[i], eye);
        float key = vec3Dot(&d, &k);
        if (cull) {
            float s = vec3InverseLength(&d);
            directions[i] = Vec3{d.x * s, d.y * s, d.z * s};
        } else {
            key *= sign;
        }
        sortPairs[i] = SortPair{key, i};
    }
    if (particleFlags & (PF_SORT | PF_NEAR_TO_FAR)) veldRadixsort((uint32_t)count);

    // Walking backwards draws a sorted set far to near. NaN keys and cosines fail every test.
    bool keepAll = (particleFlags & (PF_KEEP_ALL | PF_NEAR_TO_FAR)) != 0;
    int kept = 0;
    for (int j = count - 1; j >= 0; j--) {
        const SortPair& pair = sortPairs[j];
        bool keep;
        if (cull)
            keep = vec3Dot(&directions[pair.index], &normals[pair.index]) <= 0.25f && pair.key > 0;
        else
            keep = keepAll || pair.key > 0;
        if (keep) order[kept++] = pair.index;
    }
    tmpfree(mark);
    return kept;
}

void drawParticles(Texture* texture, Vec3* positions, Vec3* normals, float* rotations, float* sizes,
                   Color4* colours, int count, Camera* camera, float size, float colourScale,
                   uint32_t particleFlags, uint32_t renderFlags) {
    if (count > SORT_CAPACITY) {
        // The keys live in the sort's fixed buffer; more would be written past its end. When the
        // error returns (under the override) only the particles that fit are drawn.
        fatalError("dumbass");
        count = SORT_CAPACITY;
    }
    if (count <= 0) return;
    void* mark = tempmalloc(0);
    int* order = (int*)tempmalloc(sizeof(int) * (size_t)count);
    int kept = selectParticles(positions, normals, count, &camera->eye, &camera->target,
                               particleFlags, order);

    // The eye-space x and y axes expressed in object space.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    Vec3 right = {m[0], m[4], m[8]}, up = {m[1], m[5], m[9]};
    vec3Normalise(&right);
    vec3Normalise(&up);

    pushState();
    applyRenderFlags(renderFlags | RF_NO_CULL);
    glDisable(GL_LIGHTING);
    bindTexture(texture, renderFlags);
    for (int offset = 0; offset < kept; offset += PARTICLE_BATCH) {
        int n = kept - offset < PARTICLE_BATCH ? kept - offset : PARTICLE_BATCH;
        drawParticleBatch(texture, positions, normals, rotations, sizes, colours, order + offset, n,
                          &right, &up, size, colourScale, particleFlags, renderFlags);
    }
    popState();
    tmpfree(mark);
}
