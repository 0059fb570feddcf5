// The parametric generators of the show's solid geometry. Vertices go row by row (vertex (i, k)
// is R*i + k), triangles quad by quad (quad (i, j) owns triangles 2q and 2q + 1), and every
// triangle winds counter-clockwise seen from outside. Angles are formed in double, rounded to
// float, and their sine and cosine taken in double: the positions depend on those roundings.
#include "geometry/geometry.h"

#include <cmath>
#include <cstdlib>

struct MeshArrays {
    Vec3* positions;
    float* texcoords;
    int32_t* indices;
};

static MeshArrays allocArrays(int32_t vertexCount, int32_t triangleCount) {
    MeshArrays a;
    a.positions = (Vec3*)malloc(sizeof(Vec3) * (size_t)vertexCount);
    a.texcoords = (float*)malloc(sizeof(float) * 3 * (size_t)vertexCount);
    a.indices = (int32_t*)malloc(sizeof(int32_t) * 3 * (size_t)triangleCount);
    return a;
}

static Mesh* finish(const MeshArrays& a, int32_t vertexCount, int32_t triangleCount,
                    uint32_t flags) {
    return buildMesh(a.indices, a.positions, a.texcoords, nullptr, nullptr, 0, nullptr, nullptr,
                     vertexCount, triangleCount, 0, 0, 0, flags);
}

static void setTexcoord(float* texcoords, int32_t v, float s, float t) {
    texcoords[3 * v] = s;
    texcoords[3 * v + 1] = t;
    texcoords[3 * v + 2] = 0.0f;
}

static void setTriangle(int32_t* indices, int32_t t, int32_t a, int32_t b, int32_t c) {
    indices[3 * t] = a;
    indices[3 * t + 1] = b;
    indices[3 * t + 2] = c;
}

// A row or column count below 1 would divide by zero in the angles; it is taken as 1.
static int32_t atLeastOne(int32_t n) { return n < 1 ? 1 : n; }

static Vec3 spherePoint(float theta, float phi) {
    return Vec3{(float)(sin((double)theta) * sin((double)phi)), (float)cos((double)phi),
                (float)(sin((double)phi) * cos((double)theta))};
}

Mesh* makeCube(float h, uint32_t flags) {
    static const signed char corners[24][3] = {
        {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},    {-1, 1, 1},    // top
        {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},   {-1, -1, 1},   // bottom
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},   {-1, 1, -1},   // back
        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},    {-1, 1, 1},    // front
        {1, -1, -1},  {1, -1, 1},  {1, 1, 1},    {1, 1, -1},    // right
        {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},   {-1, 1, -1}};  // left
    static const int32_t triangles[12][3] = {{0, 2, 1},    {0, 3, 2},    {4, 5, 6},
                                             {4, 6, 7},    {8, 10, 9},   {8, 11, 10},
                                             {12, 13, 14}, {12, 14, 15}, {16, 18, 17},
                                             {16, 19, 18}, {20, 21, 22}, {20, 22, 23}};
    static const float faceST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MeshArrays a = allocArrays(24, 12);
    for (int32_t v = 0; v < 24; v++) {
        a.positions[v] = Vec3{corners[v][0] * h, corners[v][1] * h, corners[v][2] * h};
        setTexcoord(a.texcoords, v, faceST[v % 4][0], faceST[v % 4][1]);
    }
    for (int32_t t = 0; t < 12; t++)
        setTriangle(a.indices, t, triangles[t][0], triangles[t][1], triangles[t][2]);
    return finish(a, 24, 12, flags);
}

// The quads of a grid of rows with (M + 1) vertices each, triangles (e, e', e'+1), (e, e'+1, e+1).
static void fillRowQuads(int32_t* indices, int32_t M, int32_t N) {
    for (int32_t i = 0; i < N; i++) {
        for (int32_t j = 0; j < M; j++) {
            int32_t q = M * i + j, e = (M + 1) * i + j, e2 = e + M + 1;
            setTriangle(indices, 2 * q, e, e2, e2 + 1);
            setTriangle(indices, 2 * q + 1, e, e2 + 1, e + 1);
        }
    }
}

Mesh* makeUvSphere(int32_t M, int32_t N, uint32_t flags) {
    M = atLeastOne(M);
    N = atLeastOne(N);
    int32_t vertexCount = (M + 1) * (N + 1), triangleCount = 2 * M * N;
    MeshArrays a = allocArrays(vertexCount, triangleCount);
    for (int32_t i = 0; i <= N; i++) {
        float phi = (float)(i * VELD_PI / N);
        for (int32_t k = 0; k <= M; k++) {
            int32_t v = (M + 1) * i + k;
            a.positions[v] = spherePoint((float)(2 * k * VELD_PI / M), phi);
            setTexcoord(a.texcoords, v, (float)k / (float)M, (float)i / (float)N);
        }
    }
    // The first row of quads has two corners on the pole: one of its triangles has no area.
    fillRowQuads(a.indices, M, N);
    return finish(a, vertexCount, triangleCount, flags);
}

Mesh* makeClosedSphere(int32_t M, int32_t N, uint32_t flags) {
    M = atLeastOne(M);
    N = atLeastOne(N);
    int32_t vertexCount = M * (N + 1), triangleCount = 2 * M * N;
    MeshArrays a = allocArrays(vertexCount, triangleCount);
    for (int32_t i = 0; i <= N; i++) {
        // The small offset keeps row 0 off the exact pole, so every triangle there has an area.
        float phi = (float)((i + 0.0000001) * VELD_PI / N);
        for (int32_t k = 0; k < M; k++) {
            int32_t v = M * i + k;
            a.positions[v] = spherePoint((float)(2 * k * VELD_PI / M), phi);
            setTexcoord(a.texcoords, v, (float)k / (float)M, (float)i / (float)N);
        }
    }
    for (int32_t i = 0; i < N; i++) {
        for (int32_t j = 0; j < M; j++) {
            int32_t q = M * i + j, d = M * i + j, j2 = (j + 1) % M;
            setTriangle(a.indices, 2 * q, d, M * (i + 1) + j, M * (i + 1) + j2);
            setTriangle(a.indices, 2 * q + 1, d, M * (i + 1) + j2, M * i + j2);
        }
    }
    return finish(a, vertexCount, triangleCount, flags);
}

Mesh* makeGrid(int32_t M, int32_t N, float cellSizeX, float ignored, float cellSizeZ,
               uint32_t flags) {
    (void)ignored;
    M = atLeastOne(M);
    N = atLeastOne(N);
    int32_t vertexCount = (M + 1) * (N + 1), triangleCount = 2 * M * N;
    MeshArrays a = allocArrays(vertexCount, triangleCount);
    // Off centre by half a cell on purpose: for 8 cells the grid runs from -4.5 to 3.5 cells.
    float offsetX = (float)(M / 2) + 0.5f, offsetZ = (float)(N / 2) + 0.5f;
    for (int32_t i = 0; i <= N; i++) {
        for (int32_t k = 0; k <= M; k++) {
            int32_t v = (M + 1) * i + k;
            a.positions[v] = Vec3{cellSizeX * ((float)k - offsetX), 0.0f,
                                  cellSizeZ * ((float)i - offsetZ)};
            setTexcoord(a.texcoords, v, (float)k, (float)i);
        }
    }
    fillRowQuads(a.indices, M, N);
    return finish(a, vertexCount, triangleCount, flags);
}

Mesh* makeTube(int32_t M, int32_t N, uint32_t flags) {
    M = atLeastOne(M);
    N = atLeastOne(N);
    int32_t vertexCount = (M + 1) * (N + 1), triangleCount = 2 * M * N;
    MeshArrays a = allocArrays(vertexCount, triangleCount);
    for (int32_t i = 0; i <= N; i++) {
        for (int32_t k = 0; k <= M; k++) {
            int32_t v = (M + 1) * i + k;
            float theta = (float)(2 * k * VELD_PI / M);
            a.positions[v] = Vec3{(float)sin((double)theta), (float)N * 0.5f - (float)i,
                                  (float)cos((double)theta)};
            setTexcoord(a.texcoords, v, (float)k / (float)M, (float)i / (float)N);
        }
    }
    for (int32_t i = 0; i < N; i++) {
        for (int32_t j = 0; j < M; j++) {
            int32_t q = M * i + j, e = (M + 1) * i + j, e2 = e + M + 1;
            setTriangle(a.indices, 2 * q, e, e2, e2 + 1);
            setTriangle(a.indices, 2 * q + 1, e + 1, e, e2 + 1);
        }
    }
    return finish(a, vertexCount, triangleCount, flags);
}
