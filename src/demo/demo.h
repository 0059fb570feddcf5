// Demo content: content loading, frame composition, the scene timeline and its cameras, the
// fractal point clouds, the box renderer and the point field.
#pragma once
#include <cstdint>

#include "core/core.h"

struct RenderTarget;

// Loads everything the show draws, one progress-bar step per item; never released.
// The photographs come from dataFolder.
void loadContent(const char* dataFolder);
// One frame of the show at demo time t, live or captured: the band energies of the sound where
// it is now, then drawFrame.
void composeFrame(float t);
// The scene plus the whole post-processing chain for demo time t, ending with the composite
// on the window, with the band energies as they are.
void drawFrame(float t);
// For a run that begins at demo time t rather than at the start (a capture of a range, a still):
// leaves what the frames of a run from the start at fps frames per second leave behind by then,
// the random tables and the target shape that lingers where none is computed, so that every
// frame shows what that run shows at the same time.
void beginRunAt(float t, int fps);

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

extern RenderTarget* glowChain[8];
// The window size, then halved (integer division, at least 1) for each further level.
void glowChainSizes(int width, int height, int sizes[8][2]);
extern const Color4 outlineColour;

// ---- scene timeline ----
// Fills the random tables a run from the start has filled by time t that are not yet filled,
// in that run's order, so each is drawn from the generator state that run gives it. Once a run
// has begun, nothing but these fills draws from the generator.
void fillRandomTables(float t);
// The signals of time t. The point field reads them as they are; the names are its parameters'.
struct SceneSignals {
    float cloudPhase, drop17, drop34, fadeIn, morph, kick, beatPulse, bandSize2, bandSize3;
    int cutIndex;
};
SceneSignals sceneSignals(float t, float band2, float band3);
enum { ORBIT_CAMERA = 0, PATH_CAMERA, AXIS_CAMERA, JUMP_CAMERA };
int selectCamera(float t);
enum { STAR_COUNT = 2048 };
// Every star moves from z = 100 to -100 during each pattern, evenly spread in phase.
void placeStars(float t);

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
void fillCloudTables(Cloud* cloud);  // on its first call for the cloud: reseeds the generator
void buildCloudMaps(Cloud* cloud, float x);  // fills mapMatrices for phase x
void evaluateCloud(Cloud* cloud, float x);

// ---- box renderer ----
void fillBoxBatch(const Vec3* positions, Vec3* directions, int n, float a, float b, float c,
                  int normalise, float* vertices, float* normals, float* texcoords, int* indices);
void drawBoxes(const Vec3* positions, Vec3* directions, int count, float a, float b, float c,
               int normalise, uint32_t flags);

// ---- point field ----
enum { FIELD_POINTS = CLOUD_POINTS };  // one box per cloud point
extern Vec3 fieldPos[FIELD_POINTS], fieldDir[FIELD_POINTS];
extern float noiseTableB[1024];
Vec3 ringDirection(double i, float t);
Vec3 sphereDirection(double i, float t);
Vec3 galaxyPoint(float u, int i, float tau);
void preparePointField(float t, const SceneSignals* signals);
// The blend and box sizes of the frame, without drawing: the CPU half of drawPointField.
Vec3 blendPointField(float t, const SceneSignals* signals);
