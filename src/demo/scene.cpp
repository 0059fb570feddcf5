// The scene timeline: a fixed set of thresholds on the demo time t (in patterns), a handful of
// signals derived from it and from two band energies, four cameras cut on the beat.
#include <cmath>

#include "audio/audio.h"
#include "demo/local.h"
#include "geometry/geometry.h"
#include "particles/particles.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

const float sectionStart[SECTION_COUNT] = {
    1.96875f, 2, 8, 9, 9.5f, 10, 16, 17, 19, 22, 24, 25, 26, 27, 30, 33, 35, 36, 40, 41,
};

static float noiseTableA[1024];
static int noiseTableAFilled = 0;
static int noiseTableBFilled = 0;
static Vec3 starPositions[STAR_COUNT];

static inline double frac(double x) { return fmod(x, 1.0); }
static inline float at(int section) { return sectionStart[section]; }

SceneSignals sceneSignals(float t, float band2, float band3) {
    SceneSignals s;
    double T = t;
    s.cloudPhase = 8 * t - 16 * easeCos((t - at(SECTION_CALM_B)) * 0.25f);
    s.drop17 = easeCos(at(SECTION_NEEDLES) + 1 - t);
    s.drop34 = easeCos(at(SECTION_AXIS_RAISED) + 1 - t);
    s.fadeIn = easeCos(t);
    s.morph = easeCos(t - at(SECTION_SHELL_MORPH));
    // From a pattern before cloud B the ramp below is still 1, as the shell's was.
    if (t >= at(SECTION_CLOUD_B) - 1) s.morph = 1 - easeCos((t - at(SECTION_CLOUD_B)) * 0.33f);
    if (t >= at(SECTION_GALAXY)) s.morph = easeCos((t - at(SECTION_GALAXY)) * 0.25f);
    if (t >= at(SECTION_RETURN)) s.morph = 1 - easeCos((t - at(SECTION_CLOUD_C)) * 0.25f);
    s.kick = 0;
    float kicks = at(SECTION_KICKS);
    if (t >= kicks && T < kicks + 0.25) s.kick = (float)(3 * pow((t - kicks) * 4, 3));
    if (T >= kicks + 0.5 && T < kicks + 0.75) s.kick = (float)(1.5 * pow((t - (kicks + 0.5)) * 4, 3));
    if (t < at(SECTION_QUARTER_CUTS)) s.cutIndex = (int)(2 * t);
    else if (t < at(SECTION_CALM_B)) s.cutIndex = (int)(4 * t);
    else if (t < at(SECTION_GALAXY)) s.cutIndex = (int)t;
    else if (t < at(SECTION_BEAT_END)) s.cutIndex = (int)(4 * t);
    else s.cutIndex = (int)t;
    s.beatPulse = (float)(1 + 0.5 * pow(0.5 * cos(32 * VELD_PI * T) + 0.5, 8.0));
    if (T < at(SECTION_BEAT_FLASH) || (t >= at(SECTION_CALM_A) && t < at(SECTION_SHELL)) ||
        (t >= at(SECTION_CALM_B) && t < at(SECTION_GALAXY)) || t >= at(SECTION_BEAT_END))
        s.beatPulse = 1;
    s.bandSize2 = 1 + fminf(fmaxf(0.25f * band2, 0), 1);
    s.bandSize3 = 1 + fminf(fmaxf(0.25f * band3, 0), 1);
    return s;
}

int selectCamera(float t) {
    double T = t;
    int camera = ORBIT_CAMERA;
    if (t >= at(SECTION_SHELL) && t < at(SECTION_CLOUD_B)) camera = PATH_CAMERA;
    if (t >= at(SECTION_AXIS) && t < at(SECTION_CLOUD_C) && frac(T) >= 0.75) camera = AXIS_CAMERA;
    if (t >= at(SECTION_JUMP) && t < at(SECTION_CLOUD_B)) camera = JUMP_CAMERA;
    return camera;
}

static Vec3 pathPoint(float a, float r) {
    const double k = 0.15915494309189535;
    Vec3 v = {sinTurns((float)(1.6445 * a * k)), sinTurns((float)(1.4682 * a * k)), sinTurns((float)(1.5721 * a * k))};
    float s = vec3InverseLength(&v);
    return Vec3{v.x * s * r, v.y * s * r, v.z * s * r};
}

// The four cameras of time t; N is the cut index, so every cut jumps to a new viewpoint.
static void buildCameras(float t, int cutIndex, float drop17, Camera cameras[4]) {
    double T = t, N = cutIndex;
    double roll = 15 * sin(2 * VELD_PI * T);
    for (int k = 0; k < 4; k++) cameras[k] = defaultCamera(1.0f);

    Camera* orbit = &cameras[ORBIT_CAMERA];
    double R = t < at(SECTION_STARS) ? 30 : 34;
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
    axis->eye = Vec3{0, t >= at(SECTION_AXIS_RAISED) ? 8.0f : 0.0f, (float)(20 * (2 * frac(0.72394 * T) - 1))};
    axis->target = Vec3{0, 0, 100};

    Camera* jump = &cameras[JUMP_CAMERA];
    jump->eye = pathPoint((float)(t + N + 4), frac(T) < 0.5 ? 20.0f : 10.0f);
    jump->target = pathPoint((float)(t + N + 4.5), 15);
}

void placeStars(float t) {
    double T = t;
    for (int i = 0; i < STAR_COUNT; i++)
        starPositions[i] = Vec3{90 * noiseTableA[i & 1023], 90 * noiseTableA[(i + 428) & 1023],
                                (float)(100 - 200 * frac(T + i / (double)STAR_COUNT))};
}

void fillNoiseTable(float table[1024]) {
    for (int i = 0; i < 1024; i++) {
        float first = randomFloat();
        table[i] = first - randomFloat();
    }
}

// The order is the one in which a run from the start first needs each table: the scene's noise
// and cloud A on the first frame, cloud B at its section, the sprites with the first stars, the
// galaxy's noise with the galaxy, cloud C at its section. The clouds reseed the generator; the
// others take it as the fill before them left it, so a fill out of this order, as a run that
// begins late would make by need, draws other numbers.
void fillRandomTables(float t) {
    if (!noiseTableAFilled) fillNoiseTable(noiseTableA);
    noiseTableAFilled = 1;
    fillCloudTables(&cloudA);
    if (t < at(SECTION_CLOUD_B)) return;
    fillCloudTables(&cloudB);
    if (t < at(SECTION_STARS)) return;
    fillParticleTables();
    if (t < at(SECTION_GALAXY)) return;
    if (!noiseTableBFilled) fillNoiseTable(noiseTableB);
    noiseTableBFilled = 1;
    if (t < at(SECTION_CLOUD_C)) return;
    fillCloudTables(&cloudC);
}

void beginRunAt(float t, int fps) {
    fillRandomTables(t);
    settleTargetShape(t, fps);
}

void renderScene(float t) {
    SceneSignals s = sceneSignals(t, bandEnergy[2], bandEnergy[3]);
    fillRandomTables(t);
    if (t >= at(SECTION_STARS)) placeStars(t);
    preparePointField(t, &s);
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

    drawPointField(t, &s);
    setLinearFog(&clearOnlyColor, 0, 64);
    if (t >= at(SECTION_STARS))
        drawParticles(spriteTexture, starPositions, nullptr, nullptr, nullptr, nullptr, STAR_COUNT,
                      camera, 0.25f, 0.4f * easeCos((t - at(SECTION_STARS)) * 0.5f), 0,
                      RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
}
