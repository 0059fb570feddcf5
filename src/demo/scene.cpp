// The scene timeline: a fixed set of thresholds on the demo time t (in patterns), a handful of
// signals derived from it and from two band energies, four cameras cut on the beat.
#include <cmath>

#include "audio/audio.h"
#include "demo/demo.h"
#include "geometry/geometry.h"
#include "particles/particles.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

float noiseTableA[1024];
static int noiseTableAFilled = 0;
Vec3 starPositions[2048];

static inline double frac(double x) { return fmod(x, 1.0); }

SceneSignals sceneSignals(float t, float band2, float band3) {
    SceneSignals s;
    double T = t;
    s.cloudPhase = 8 * t - 16 * easeCos((t - 25) * 0.25f);
    s.drop17 = easeCos(17 - t);
    s.drop34 = easeCos(34 - t);
    s.fadeIn = easeCos(t);
    s.morph = easeCos(t - 9);
    if (t >= 18) s.morph = 1 - easeCos((t - 19) * 0.33f);
    if (t >= 27) s.morph = easeCos((t - 27) * 0.25f);
    if (t >= 36) s.morph = 1 - easeCos((t - 35) * 0.25f);
    s.kick = 0;
    if (t >= 24 && T < 24.25) s.kick = (float)(3 * pow((t - 24) * 4, 3));
    if (T >= 24.5 && T < 24.75) s.kick = (float)(1.5 * pow((t - 24.5) * 4, 3));
    if (t < 2) s.cutIndex = (int)(2 * t);
    else if (t < 25) s.cutIndex = (int)(4 * t);
    else if (t < 27) s.cutIndex = (int)t;
    else if (t < 40) s.cutIndex = (int)(4 * t);
    else s.cutIndex = (int)t;
    s.beatPulse = (float)(1 + 0.5 * pow(0.5 * cos(32 * VELD_PI * T) + 0.5, 8.0));
    if (T < 1.96875 || (t >= 8 && t < 10) || (t >= 25 && t < 27) || t >= 40) s.beatPulse = 1;
    s.bandSize2 = 1 + fminf(fmaxf(0.25f * band2, 0), 1);
    s.bandSize3 = 1 + fminf(fmaxf(0.25f * band3, 0), 1);
    return s;
}

int selectCamera(float t) {
    double T = t;
    int camera = ORBIT_CAMERA;
    if (t >= 10 && t < 19) camera = PATH_CAMERA;
    if (t >= 30 && t < 35 && frac(T) >= 0.75) camera = AXIS_CAMERA;
    if (t >= 17 && t < 19) camera = JUMP_CAMERA;
    return camera;
}

Vec3 pathPoint(float a, float r) {
    const double k = 0.15915494309189535;
    Vec3 v = {sinTurns((float)(1.6445 * a * k)), sinTurns((float)(1.4682 * a * k)), sinTurns((float)(1.5721 * a * k))};
    float s = (float)(1.0 / sqrt((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z));
    return Vec3{v.x * s * r, v.y * s * r, v.z * s * r};
}

// The four cameras of time t; N is the cut index, so every cut jumps to a new viewpoint.
static void buildCameras(float t, int cutIndex, float drop17, Camera cameras[4]) {
    double T = t, N = cutIndex;
    double roll = 15 * sin(2 * VELD_PI * T);
    for (int k = 0; k < 4; k++) cameras[k] = defaultCamera(1.0f);

    Camera* orbit = &cameras[ORBIT_CAMERA];
    double R = t < 26 ? 30 : 34;
    orbit->eye = Vec3{(float)(R * sin(N + 0.12 * T)), (float)(0.5 * R * sin(N + 0.15 * T)),
                      (float)(R * cos(N + 0.1 * T))};
    orbit->fov = 60;
    orbit->roll = (float)roll;

    Camera* path = &cameras[PATH_CAMERA];
    float e = frac(T) >= 0.75 ? 10.0f : 0.0f;
    path->eye = pathPoint((float)(t + N), 19 + 3 * (1 - drop17) + e);
    path->target = pathPoint((float)(T + 0.3 + N), (float)(15 + 2 * sin(2 * VELD_PI * T) + 3 * (1 - drop17)));
    path->fov = 80;
    path->roll = (float)roll;

    Camera* axis = &cameras[AXIS_CAMERA];
    axis->eye = Vec3{0, t >= 33 ? 8.0f : 0.0f, (float)(20 * (2 * frac(0.72394 * T) - 1))};
    axis->target = Vec3{0, 0, 100};

    Camera* jump = &cameras[JUMP_CAMERA];
    jump->eye = pathPoint((float)(t + N + 4), frac(T) < 0.5 ? 20.0f : 10.0f);
    jump->target = pathPoint((float)(t + N + 4.5), 15);
}

void placeStars(float t) {
    double T = t;
    for (int i = 0; i < 2048; i++)
        starPositions[i] = Vec3{90 * noiseTableA[i & 1023], 90 * noiseTableA[(i + 428) & 1023],
                                (float)(100 - 200 * frac(T + i / 2048.0))};
}

void renderScene(float t) {
    SceneSignals s = sceneSignals(t, bandEnergy[2], bandEnergy[3]);
    if (!noiseTableAFilled) {
        for (int i = 0; i < 1024; i++) {
            float first = randomFloat();
            noiseTableA[i] = first - randomFloat();
        }
        noiseTableAFilled = 1;
    }
    if (t >= 26) placeStars(t);
    preparePointField(t, s.cloudPhase, s.kick, s.drop17);
    resetRenderState(&clearOnlyColor);

    Camera cameras[4];
    buildCameras(t, s.cutIndex, s.drop17, cameras);
    Camera* camera = &cameras[selectCamera(t)];
    applyCamera(camera);

    float grey = fminf(fmaxf(0.1f * bandEnergy[2] + 0.1f, 0), 1);
    glColor3f(grey, grey, grey);
    glPushMatrix();
    glScalef(256, 256, 256);
    glRotatef(90, 1, 0, 0);
    bindTexture(backgroundTexture, RF_NEAREST);
    drawMesh(backgroundSphere, RF_NO_CULL);
    glPopMatrix();
    glColor3f(1, 1, 1);

    drawPointField(t, s.morph, s.beatPulse, s.bandSize2, s.bandSize3, s.fadeIn, s.drop17, s.drop34);
    setLinearFog(&clearOnlyColor, 0, 64);
    if (t >= 26)
        drawParticles(spriteTexture, starPositions, nullptr, nullptr, nullptr, nullptr, 2048, camera, 0.25f,
                      0.4f * easeCos((t - 26) * 0.5f), 0, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
}
