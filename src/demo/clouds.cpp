// Fractal point clouds: the chaos game of a small iterated function system whose maps turn
// with the phase. The maps are the products GL's glRotatef, glTranslatef and glScalef would
// build; they are computed here directly so the clouds cost no GL round trips.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "demo/local.h"

static const CloudParams paramsA = {231892, 4, 4, 5.0f, 45.0f, {0.7f, 0.7f, 0.7f}, 180.0f, 2.0f,
                                    {-0.5f, 0.5f, -0.5f}, 180.0f, 0.125f, 20.0f};
static const CloudParams paramsB = {7213708, 4, 4, 1.0f, 0.0f, {0.2f, -0.1f, -0.2f}, 60.0f, 1.0f,
                                    {0.9f, -0.3f, 0.9f}, 30.0f, 0.25f, 24.0f};
static const CloudParams paramsC = {7213708, 6, 6, 1.0f, 0.0f, {0.66f, 0.66f, 0.66f}, 180.0f, 1.0f,
                                    {-0.3f, 0.2f, -0.3f}, 90.0f, 0.25f, 32.0f};

Cloud cloudA = {&paramsA, {}, {}, {}, 0};
Cloud cloudB = {&paramsB, {}, {}, {}, 0};
Cloud cloudC = {&paramsC, {}, {}, {}, 0};

Vec3* cloudPoints = nullptr;
float mapMatrices[6][16];

void initPointClouds() {
    // Set up again (tests, tools): the buffer of the first time serves.
    if (!cloudPoints) cloudPoints = (Vec3*)malloc(sizeof(Vec3) * CLOUD_POINTS);
    memset(cloudPoints, 0, sizeof(Vec3) * CLOUD_POINTS);
    randomSeed = 1776291;
}

// m = m * b, column-major like GL.
static void multiply(float* m, const float* b) {
    float r[16];
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++)
            r[row + 4 * c] = m[row] * b[4 * c] + m[row + 4] * b[4 * c + 1] + m[row + 8] * b[4 * c + 2] +
                             m[row + 12] * b[4 * c + 3];
    memcpy(m, r, sizeof r);
}

static void identity(float* m) {
    memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The rotation glRotatef post-multiplies: angle in degrees about the normalised axis. GL leaves
// the matrix alone for an axis of (almost) no length, and so does this.
static void rotate(float* m, float angle, float x, float y, float z) {
    double len = sqrt((double)x * x + (double)y * y + (double)z * z);
    if (len <= 1.0e-4) return;
    double ax = x / len, ay = y / len, az = z / len;
    double rad = angle * (M_PI / 180.0);
    double s = sin(rad), c = cos(rad), k = 1.0 - c;
    float r[16] = {(float)(ax * ax * k + c),      (float)(ay * ax * k + az * s), (float)(ax * az * k - ay * s), 0,
                   (float)(ax * ay * k - az * s), (float)(ay * ay * k + c),      (float)(ay * az * k + ax * s), 0,
                   (float)(ax * az * k + ay * s), (float)(ay * az * k - ax * s), (float)(az * az * k + c),      0,
                   0, 0, 0, 1};
    multiply(m, r);
}

static void translate(float* m, float x, float y, float z) {
    for (int row = 0; row < 4; row++) m[row + 12] += m[row] * x + m[row + 4] * y + m[row + 8] * z;
}

static void scale(float* m, Vec3 s) {
    for (int row = 0; row < 4; row++) {
        m[row] *= s.x;
        m[row + 4] *= s.y;
        m[row + 8] *= s.z;
    }
}

void fillCloudTables(Cloud* cloud) {
    if (cloud->filled) return;
    const CloudParams* p = cloud->params;
    randomSeed = p->seed;
    for (int i = 0; i < 256; i++) cloud->selectTable[i] = (unsigned char)(i % p->selectModulo);
    for (int i = 0; i < 256; i++) cloud->randomTable[i] = randomFloat() - 0.5f;
    for (int i = 0; i < CLOUD_POINTS; i++) cloud->indexTable[i] = (unsigned char)(randomInt() & 255);
    cloud->filled = 1;
}

void buildCloudMaps(Cloud* cloud, float x) {
    fillCloudTables(cloud);
    const CloudParams* p = cloud->params;
    const float* r = cloud->randomTable;
    float* m = mapMatrices[0];
    identity(m);
    rotate(m, p->baseAngleScale * x + p->baseAngleOffset, r[0], r[1], r[2]);
    scale(m, p->baseScale);
    for (int j = 1; j < p->mapCount; j++) {
        m = mapMatrices[j];
        identity(m);
        rotate(m, (r[3 + j] + 0.5f) * p->alpha, r[10 + j], r[14 + j], r[18 + j]);
        translate(m, p->tau * r[22 + j], p->tau * r[26 + j], p->tau * r[30 + j]);
        scale(m, p->mapScale);
        rotate(m, (r[34 + j] + 0.5f) * x * p->beta, r[36 + j], r[40 + j], r[44 + j]);
    }
}

static Vec3 applyAffine(const float* m, Vec3 p) {
    return Vec3{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

void evaluateCloud(Cloud* cloud, float x) {
    buildCloudMaps(cloud, x);
    const CloudParams* p = cloud->params;
    Vec3 q = {0, 0, 0};
    for (int i = 0; i < CLOUD_POINTS; i++) {
        float e = easeCos(x * p->gamma + (float)i / CLOUD_POINTS - 1.0f);
        q = applyAffine(mapMatrices[cloud->selectTable[cloud->indexTable[i]]], q);
        cloudPoints[i] = Vec3{q.x * p->sigma * e, q.y * p->sigma * e, q.z * p->sigma * e};
    }
}
