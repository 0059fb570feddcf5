// Demo content: content loading, frame composition, the scene timeline and its cameras, the
// fractal point clouds, the box renderer and the point field.
#pragma once
#include <cstdint>

#include "core/core.h"

struct Texture;
struct Mesh;
struct RenderTarget;

// ---- content (loaded once, never released) ----
extern Texture* envTexture;
extern Texture* backgroundTexture;
extern Texture* spriteTexture;
extern Mesh* backgroundSphere;
extern RenderTarget* sceneTarget;
extern RenderTarget* blurTarget;
extern RenderTarget* glowChain[8];

void loadContent();
// The window size, then halved (integer division, at least 1) for each further level.
void glowChainSizes(int width, int height, int sizes[8][2]);

// ---- frame composition ----
extern const Color4 outlineColour;
void composeFrame();
// The scene plus the whole post-processing chain for demo time t, ending with the composite
// on the window; composeFrame adds the clock, the analysis and the screenshot around it.
void drawFrame(float t);

// ---- scene timeline ----
struct SceneSignals {
    float cloudPhase, drop17, drop34, fadeIn, morph, kick, beatPulse, bandSize2, bandSize3;
    int cutIndex;
};
SceneSignals sceneSignals(float t, float band2, float band3);
enum { ORBIT_CAMERA = 0, PATH_CAMERA, AXIS_CAMERA, JUMP_CAMERA };
int selectCamera(float t);
Vec3 pathPoint(float a, float r);
extern float noiseTableA[1024];
extern Vec3 starPositions[2048];
// Every star moves from z = 100 to -100 during each pattern, evenly spread in phase.
void placeStars(float t);
void renderScene(float t);

// ---- fractal point clouds ----
enum { CLOUD_POINTS = 8192 };
struct CloudParams {
    uint32_t seed;
    int selectModulo;  // maps chosen by random byte modulo this
    int mapCount;
    float baseAngleScale, baseAngleOffset;
    Vec3 baseScale;
    float alpha, tau;
    Vec3 mapScale;
    float beta, gamma, sigma;
};
struct Cloud {
    const CloudParams* params;
    unsigned char selectTable[256];
    float randomTable[256];
    unsigned char indexTable[CLOUD_POINTS];
    int filled;
};
extern Cloud cloudA, cloudB, cloudC;
extern Vec3* cloudPoints;
extern float mapMatrices[6][16];

void initPointClouds();
void buildCloudMaps(Cloud* cloud, float x);  // fills mapMatrices for phase x
void evaluateCloud(Cloud* cloud, float x);
Vec3 applyAffine(const float* m, Vec3 p);

// ---- box renderer ----
void fillBoxBatch(const Vec3* positions, Vec3* directions, int n, float a, float b, float c,
                  int normalise, float* vertices, float* normals, float* texcoords, int* indices);
void drawBoxes(const Vec3* positions, Vec3* directions, int count, float a, float b, float c,
               int normalise, uint32_t flags);
void drawBoxBatch(const Vec3* positions, Vec3* directions, int n, float a, float b, float c,
                  int normalise, uint32_t flags);

// ---- point field ----
enum { FIELD_POINTS = 8192 };
extern Vec3 fieldPos[FIELD_POINTS], fieldDir[FIELD_POINTS];
extern Vec3 shapePos[FIELD_POINTS], shapeDir[FIELD_POINTS];
extern float noiseTableB[1024];
Vec3 ringDirection(double i, float t);
Vec3 sphereDirection(double i, float t);
Vec3 galaxyPoint(float u, int i, float tau);
void preparePointField(float t, float cloudPhase, float kick, float drop17);
// The blend and box sizes of the frame, without drawing: the CPU half of drawPointField.
Vec3 blendPointField(float t, float morph, float beatPulse, float bandSize2, float bandSize3,
                     float fadeIn, float drop17, float drop34);
void drawPointField(float t, float morph, float beatPulse, float bandSize2, float bandSize3,
                    float fadeIn, float drop17, float drop34);
