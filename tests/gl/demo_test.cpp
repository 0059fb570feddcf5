// The show on a real Mesa context, content loaded at a small size: cloud maps against GL's own
// matrix functions, the stack after every frame, black and visible frames, determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "demo/demo.h"
#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/shell.h"
#include "texture/texture.h"
#include "veldtest.h"

// The maps exactly as GL's matrix stack builds them, read back.
static void glMaps(Cloud* cloud, float x, float out[6][16]) {
    const CloudParams* p = cloud->params;
    const float* r = cloud->randomTable;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(p->baseAngleScale * x + p->baseAngleOffset, r[0], r[1], r[2]);
    glScalef(p->baseScale.x, p->baseScale.y, p->baseScale.z);
    glGetFloatv(GL_MODELVIEW_MATRIX, out[0]);
    for (int j = 1; j < p->mapCount; j++) {
        glLoadIdentity();
        glRotatef((r[3 + j] + 0.5f) * p->alpha, r[10 + j], r[14 + j], r[18 + j]);
        glTranslatef(p->tau * r[22 + j], p->tau * r[26 + j], p->tau * r[30 + j]);
        glScalef(p->mapScale.x, p->mapScale.y, p->mapScale.z);
        glRotatef((r[34 + j] + 0.5f) * x * p->beta, r[36 + j], r[40 + j], r[44 + j]);
        glGetFloatv(GL_MODELVIEW_MATRIX, out[j]);
    }
    glPopMatrix();
}

TEST(CloudMaps, EqualWhatGlBuilds) {
    glTestContext(64, 64);
    Cloud* clouds[] = {&cloudA, &cloudB, &cloudC};
    const float phases[] = {0.0f, 3.7f, 100.25f, -12.5f};
    for (Cloud* cloud : clouds) {
        for (float x : phases) {
            buildCloudMaps(cloud, x);
            float gl[6][16];
            glMaps(cloud, x, gl);
            for (int j = 0; j < cloud->params->mapCount; j++)
                for (int e = 0; e < 16; e++)
                    ASSERT_NEAR(mapMatrices[j][e], gl[j][e], 2e-6f) << "map " << j << " entry " << e << " x " << x;
        }
    }
}

enum { W = 160, H = 90 };

// Content is loaded once for the whole process, as the program does.
static void showLoaded() {
    static bool loaded = false;
    glTestContext(W, H);
    if (loaded) return;
    const char* dir = getenv("VELD_DATA_DIR");  // a folder holding data/, for trying other files
    std::string cwd = currentDir();
    ASSERT_FALSE(cwd.empty());
    ASSERT_TRUE(changeDir(dir ? dir : VELD_SOURCE_DIR));
    // As the program starts, whatever the tests before this one left.
    progressStep = 0;
    loadingDone = 0;
    loadShowWithoutMusic("data");
    ASSERT_TRUE(changeDir(cwd));
    EXPECT_EQ(progressStep, PROGRESS_STEPS);
    EXPECT_EQ(randomSeed, 1776291u);
    loaded = true;
}

static std::vector<unsigned char> frame(float t) {
    drawFrame(t);
    EXPECT_EQ(targetTop, 0) << t;
    std::vector<unsigned char> px(W * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

static int brightest(const std::vector<unsigned char>& px) {
    int m = 0;
    for (unsigned char c : px) m = c > m ? c : m;
    return m;
}

TEST(Show, LoadsInItsStepsAndDrawsTheTimeline) {
    showLoaded();
    EXPECT_EQ(glowChain[7]->width, 1);
    EXPECT_EQ(glowChain[1]->width, W / 2);
    EXPECT_EQ(brightest(frame(-0.5f)), 0);
    // Every part of the timeline shows something: clouds, shell, needles, galaxy, cloud C.
    const float visible[] = {1.0f, 9.75f, 15.0f, 16.5f, 17.5f, 24.1f, 28.0f, 30.8f, 33.5f, 38.0f, 41.5f};
    for (float t : visible) EXPECT_GT(brightest(frame(t)), 40) << t;
    // At 41.5 the fade halves every outline; from 42 on the picture is black.
    EXPECT_EQ(brightest(frame(42.0f)), 0);
    EXPECT_EQ(brightest(frame(45.0f)), 0);
}

TEST(Show, SameTimesGiveTheSamePixels) {
    showLoaded();
    const float times[] = {2.3f, 12.0f, 29.0f, 36.5f};
    std::vector<std::vector<unsigned char>> first;
    for (float t : times) first.push_back(frame(t));
    for (size_t i = 0; i < 4; i++) EXPECT_TRUE(frame(times[i]) == first[i]) << times[i];
}

TEST(Show, NoNanReachesTheBoxesOnTheGalaxy) {
    showLoaded();
    SceneSignals s = sceneSignals(31.0f, 0, 0);
    preparePointField(31.0f, &s);
    blendPointField(31.0f, &s);
    for (int i = 0; i < FIELD_POINTS; i++) {
        ASSERT_TRUE(std::isfinite(fieldPos[i].x + fieldPos[i].y + fieldPos[i].z)) << i;
        ASSERT_TRUE(std::isfinite(fieldDir[i].x + fieldDir[i].y + fieldDir[i].z)) << i;
    }
}

TEST(Boxes, LastPartialBatchIsDrawn) {
    showLoaded();
    // 130 boxes: all but the last outside the view, so only the second batch (of 2) can light
    // the centre.
    static Vec3 pos[130], dir[130];
    for (int i = 0; i < 130; i++) pos[i] = Vec3{5.0f, 0, 0}, dir[i] = Vec3{0, 0.5f, 0};
    pos[129] = Vec3{0, -0.2f, 0};
    resetRenderState(&clearOnlyColor);
    resetTextureUnits();
    setOrtho();
    glColor3f(1, 1, 1);
    drawBoxes(pos, dir, 130, 0.1f, 0.2f, 0.1f, 1, RF_NO_CULL);
    unsigned char centre[3];
    glReadPixels(W / 2, H / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(tempTop, tempArena);  // scratch released after every batch
}
