// Sprite batches: four corners per particle built in scratch memory from the camera axes and a
// table angle, submitted as GL_QUADS through client arrays.
#include "geometry/geometry.h"
#include "particles/local.h"
#include "render/glapi.h"

#include <cmath>
#include <cstdlib>

int particleTablesFilled = 0;
int particleRandomAngle[PARTICLE_ANGLES];
float particleAngleSin[PARTICLE_ANGLES];
float particleAngleCos[PARTICLE_ANGLES];
int* quadIndexBuffer = nullptr;
int quadIndexCapacity = 0;

void fillParticleTables() {
    if (particleTablesFilled) return;
    for (int i = 0; i < PARTICLE_ANGLES; i++) particleRandomAngle[i] = randomInt();
    for (int i = 0; i < PARTICLE_ANGLES; i++) {
        // Index 0 is -PI/4: the unrotated quad is then screen-aligned with c0 at the upper left.
        double a = i * (1.0 / 1024) * VELD_PI * 2 - 0.7853956633974483;
        particleAngleSin[i] = (float)sin(a);
        particleAngleCos[i] = (float)cos(a);
    }
    particleTablesFilled = 1;
}

// A rotation in turns as a table index; 1023, not 1024, so a full turn lands on the last entry.
static int rotationIndex(float turns) {
    double r = turns * 1023.0;
    // Out-of-range values have no meaningful angle, and converting them to int is undefined.
    if (!(fabs(r) < 9.0e18)) return 0;
    return (int)((long long)r & (PARTICLE_ANGLES - 1));
}

// GL_QUADS from client arrays: 3 floats per corner, 2 per texture coordinate, 4 per colour.
static void drawQuadArrays(Vec3* corners, float* texcoords, float* colours, int* indices,
                           int indexCount) {
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    resetClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colours);
    vgl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    vgl::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    glDrawElements(GL_QUADS, indexCount, GL_UNSIGNED_INT, indices);
    glPopClientAttrib();
}

void drawParticleBatch(Texture* texture, Vec3* positions, Vec3* normals, float* rotations,
                       float* sizes, Color4* colours, int* order, int n, Vec3* right, Vec3* up,
                       float size, float colourScale, uint32_t particleFlags, uint32_t renderFlags) {
    (void)texture;
    (void)normals;
    (void)renderFlags;
    void* mark = tempmalloc(0);
    fillParticleTables();
    Vec3* corners = (Vec3*)tempmalloc(48 * (size_t)n);
    float* texcoords = (float*)tempmalloc(32 * (size_t)n);
    float* vertexColours = (float*)tempmalloc(64 * (size_t)n);

    const Vec3 R = *right, U = *up;
    static const float cornerST[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int j = 0; j < n; j++) {
        int p = order[j];
        float s = sizes ? size * sizes[p] : size;
        Color4 c = colours ? Color4{colourScale * colours[p].r, colourScale * colours[p].g,
                                    colourScale * colours[p].b, colourScale * colours[p].a}
                           : Color4{colourScale, colourScale, colourScale, colourScale};
        int a = 0;
        if (particleFlags & PF_ROTATE)
            a = rotations ? rotationIndex(rotations[p]) : particleRandomAngle[p & 1023] & 1023;
        const Vec3 P = positions[p];
        float m = s * particleAngleSin[a], o = s * particleAngleCos[a];
        Vec3* q = &corners[4 * j];
        q[0] = Vec3{P.x + m * R.x + o * U.x, P.y + m * R.y + o * U.y, P.z + m * R.z + o * U.z};
        q[1] = Vec3{P.x + o * R.x - m * U.x, P.y + o * R.y - m * U.y, P.z + o * R.z - m * U.z};
        q[2] = Vec3{P.x - m * R.x - o * U.x, P.y - m * R.y - o * U.y, P.z - m * R.z - o * U.z};
        q[3] = Vec3{P.x - o * R.x + m * U.x, P.y - o * R.y + m * U.y, P.z - o * R.z + m * U.z};
        for (int k = 0; k < 8; k++) texcoords[8 * j + k] = cornerST[k];
        for (int k = 0; k < 4; k++) {
            float* vc = &vertexColours[16 * j + 4 * k];
            vc[0] = c.r;
            vc[1] = c.g;
            vc[2] = c.b;
            vc[3] = c.a;
        }
    }

    if (4 * n > quadIndexCapacity) {
        free(quadIndexBuffer);
        quadIndexBuffer = (int*)malloc(sizeof(int) * 4 * (size_t)n);
        for (int i = 0; i < 4 * n; i++) quadIndexBuffer[i] = i;
        quadIndexCapacity = 4 * n;
    }
    drawQuadArrays(corners, texcoords, vertexColours, quadIndexBuffer, 4 * n);
    tmpfree(mark);
}
