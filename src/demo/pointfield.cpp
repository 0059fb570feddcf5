// The point field: 8192 boxes blended between a fractal cloud (streaks along the cloud's own
// motion) and a target shape, the ring-and-sphere shell or the spiral galaxy.
#include <cmath>
#include <cstring>

#include "audio/audio.h"
#include "demo/local.h"
#include "render/render.h"
#include "texture/texture.h"

Vec3 fieldPos[FIELD_POINTS], fieldDir[FIELD_POINTS];
static Vec3 shapePos[FIELD_POINTS], shapeDir[FIELD_POINTS];
float noiseTableB[1024];  // filled by the scene's table schedule before the galaxy is needed

static const double radiansToTurns = 0.15915494309189535;

// The angle is rounded to float first, then turned into turns: the shell's points sit where these
// two roundings put them.
static inline float s(double x) { return sinTurns((float)((double)(float)x * radiansToTurns)); }

Vec3 ringDirection(double i, float t) {
    return Vec3{0, s(0.81414 * t + 2.5341 * i), s(0.90623 * t + 3.2818 * i)};
}

Vec3 sphereDirection(double i, float t) {
    return Vec3{s(0.2729 * t + 4.2149 * i), s(0.81414 * t + 2.5341 * i), s(0.90623 * t + 3.2818 * i)};
}

Vec3 galaxyPoint(float u, int i, float tau) {
    double theta = 20.0 * noiseTableB[(i + 216) & 1023] + (double)(float)(4.0f * tau) / ((double)u + 0.025);
    float r = 25.0f * u + 2.0f;
    // The thickness 5n/u has no value at the very centre (point 0): that box is kept in the
    // disc's plane instead of flying off to infinity. Every other point is unaffected.
    float z = u > 0 ? 5.0f * noiseTableB[i & 1023] / u : 0.0f;
    return Vec3{r * sinTurns((float)(theta * radiansToTurns + 0.25)), r * sinTurns((float)(theta * radiansToTurns)), z};
}

static void shellTargets(float t, float drop17) {
    double T = t;
    for (int i = 0; i < FIELD_POINTS; i++) {
        double a = 4.2412 * T + 2.45125 * i;
        Vec3 d;
        float radius;
        if (i < 1024) {
            d = ringDirection(i, t);
            radius = 3.0f * s(a) + 10.0f * drop17 + 15.0f;
        } else {
            d = sphereDirection(i, t);
            radius = 2.0f * s(a) + 15.0f;
        }
        double len2 = vec3LengthSquared(&d);
        // The sines can all vanish together only by coincidence; a zero direction stays zero
        // rather than turning into NaN.
        float q = len2 > 0 ? (float)(1.0 / sqrt(len2)) : 0.0f;
        shapeDir[i] = Vec3{d.x * q, d.y * q, d.z * q};
        shapePos[i] = Vec3{shapeDir[i].x * radius, shapeDir[i].y * radius, shapeDir[i].z * radius};
    }
}

static void galaxyTargets(float t) {
    float later = (float)((double)t + 0.01);
    for (int i = 0; i < FIELD_POINTS; i++) {
        float u = (float)i / FIELD_POINTS;
        Vec3 a = galaxyPoint(u, i, t);
        Vec3 b = galaxyPoint(u, i, later);
        shapeDir[i] = vec3Sub(&b, &a);
        shapePos[i] = a;
    }
}

void settleTargetShape(float t, int fps) {
    double T = t;
    const float shellFrom = sectionStart[SECTION_SHELL_TARGETS], shellTo = sectionStart[SECTION_SHELL_GONE];
    if (T < shellFrom) {
        // Nothing has computed a shape yet.
        memset(shapePos, 0, sizeof shapePos);
        memset(shapeDir, 0, sizeof shapeDir);
    } else if (t >= shellTo && t < sectionStart[SECTION_GALAXY]) {
        // The shell of the last frame before it was gone lingers while the field morphs away.
        int n = (int)(patternsToMillis(shellTo) * fps / 1000.0) + 1;
        while (n > 0 && millisToPatterns(frameMillis(n, fps)) >= shellTo) n--;
        float last = millisToPatterns(frameMillis(n, fps));
        if ((double)last >= shellFrom) shellTargets(last, sceneSignals(last, 0, 0).drop17);
    }
}

static void cloudPair(Cloud* cloud, float first, float second) {
    evaluateCloud(cloud, first);
    memcpy(fieldPos, cloudPoints, sizeof(Vec3) * FIELD_POINTS);
    evaluateCloud(cloud, second);
}

void preparePointField(float t, const SceneSignals* signals) {
    double T = t;
    if (T >= sectionStart[SECTION_SHELL_TARGETS] && t < sectionStart[SECTION_SHELL_GONE])
        shellTargets(t, signals->drop17);
    if (t >= sectionStart[SECTION_GALAXY]) galaxyTargets(t);
    float S = signals->cloudPhase, K = signals->kick;
    if (t < sectionStart[SECTION_SHELL]) cloudPair(&cloudA, S, (float)(S + 0.1));
    if (t >= sectionStart[SECTION_CLOUD_B]) cloudPair(&cloudB, 2 * S + K, (float)((2 * S + 0.1) + K));
    if (t >= sectionStart[SECTION_CLOUD_C]) cloudPair(&cloudC, 2 * S, (float)(2 * S + 0.3));
}

Vec3 blendPointField(float t, const SceneSignals* signals) {
    float M = signals->morph, W = signals->beatPulse;
    float bandSize2 = signals->bandSize2, bandSize3 = signals->bandSize3;
    float drop17 = signals->drop17, drop34 = signals->drop34;
    for (int i = 0; i < FIELD_POINTS; i++) fieldDir[i] = vec3Sub(&cloudPoints[i], &fieldPos[i]);
    for (int i = 0; i < FIELD_POINTS; i++) {
        fieldPos[i] = vec3Lerp(&fieldPos[i], &shapePos[i], M);
        fieldDir[i] = vec3Lerp(&fieldDir[i], &shapeDir[i], M);
    }
    Vec3 v2 = {0.1f * bandSize3, signals->fadeIn * W, 0.1f * bandSize2};
    Vec3 v3;
    if (t < sectionStart[SECTION_STARS])
        v3 = Vec3{drop17 * W + 0.1f * bandSize3 * (1 - drop17), W * (1 - drop17) + 0.1f * bandSize3 * drop17,
                  0.1f * bandSize2};
    else
        v3 = Vec3{0.1f * bandSize2, W * drop34 + 0.1f * bandSize3 * (1 - drop34),
                  W * (1 - drop34) + 0.1f * bandSize3 * drop34};
    return vec3Lerp(&v2, &v3, M);
}

void drawPointField(float t, const SceneSignals* signals) {
    Vec3 size = blendPointField(t, signals);
    bindTexture(envTexture, 4);
    drawBoxes(fieldPos, fieldDir, FIELD_POINTS, size.x, size.y, size.z, 0, 0);
}
