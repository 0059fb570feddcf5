// State presets, projections, fog and the progress bar, read back from GL and from pixels.
#include <gtest/gtest.h>

#include "render_fixture.h"

// Every unit from 0 to 3 gets 2D and 3D texturing first, so a unit found disabled afterwards
// proves resetTextureUnits reached it.
TEST(RenderPresets, ResetTextureUnitsTurnsEveryUnitOffAndLeavesUnitZeroActive) {
    renderTestContext();
    for (int unit = 0; unit < 4; unit++) {
        vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_3D);
    }
    resetTextureUnits();
    // Read before the checking loop switches units, so this is the unit the reset itself left
    // active.
    EXPECT_EQ(glInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    for (int unit = 0; unit < 4; unit++) {
        vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_3D)) << unit;
    }
    // The checking loop ended on unit 3, so unit 0 is made active again for the shared context.
    vgl::glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST(RenderPresets, ClearScreenLeavesItsColourAndBlendOneOne) {
    renderTestContext();
    RenderTarget* t = createRenderTarget(16, 16, RF_NO_MIPMAP);
    pushRenderTarget(t);
    resetRenderState(nullptr);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    // A colour and a blend function of the test's own, so the checks below can tell what
    // clearScreen restores and what it replaces.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Color4 colour = {0.2f, 0.4f, 0.6f, 0.8f};
    clearScreen(&colour);
    // 0.2, 0.4, 0.6 and 0.8 times 255 give 51, 102, 153 and 204; corners and an inner pixel show
    // the whole target was cleared.
    for (auto xy : {std::make_pair(0, 0), std::make_pair(15, 15), std::make_pair(7, 3)})
        EXPECT_EQ(readPixel(xy.first, xy.second), (std::array<int, 4>{51, 102, 153, 204}));
    // The enables and the current colour come back; the blend factors do not.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    // The blend stays disabled, but its factors read back as ONE, ONE rather than the SRC_ALPHA
    // pair set above.
    EXPECT_EQ(glInt(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(glInt(GL_BLEND_DST), GL_ONE);
    // clearOnlyColor clears to black with alpha 0 and draws nothing.
    clearScreen(&clearOnlyColor);
    EXPECT_EQ(readPixel(7, 7), (std::array<int, 4>{0, 0, 0, 0}));
    popRenderTarget();
    resetRenderState(nullptr);
}

TEST(RenderPresets, ResetRenderStateAndScreenSpace) {
    renderTestContext();
    // Lighting, fog, texture generation and both write masks are altered first, so
    // resetRenderState must put back each of them.
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_GEN_S);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    resetRenderState(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    // The alpha test is left on but with ALWAYS, so it passes every fragment.
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(glInt(GL_DEPTH_WRITEMASK), 1);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    beginScreenSpace(RF_BLEND_ADD);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // An orthographic m[0] is 2 / (right - left), so 1 means the x range spans two units.
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);  // near 1, far -1: z passes through unchanged
    resetRenderState(nullptr);
}

TEST(RenderPresets, PushStatePopStateRestoresMatricesAndEnables) {
    renderTestContext();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glEnable(GL_CULL_FACE);
    // The matrix mode, an enable and both matrices all change between push and pop, so popState
    // must restore each of them.
    pushState();
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 2, 2);
    popState();
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Column-major: the translation (1, 2, 3) sits in elements 12 to 14.
    EXPECT_FLOAT_EQ(m[12], 1);
    EXPECT_FLOAT_EQ(m[14], 3);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NE(m[0], 2.0f);
    // The mode is MODELVIEW again, so this drops the test's translation from the shared context.
    glLoadIdentity();
}

// The column of a thin bright bar drawn at the view axis, one unit in front of the camera.
static int barColumn(RenderTarget* t, float offsetX) {
    // The eye sits at the origin looking down -z and only cam.offset varies, so any shift between
    // two calls comes from the offset alone.
    pushRenderTarget(t);
    resetRenderState(&clearOnlyColor);
    Camera cam = defaultCamera(1.0f);
    cam.eye = {0, 0, 0};
    cam.target = {0, 0, -1};
    cam.offset = {offsetX, 0, 0};
    applyCamera(&cam);
    applyRenderFlags(RF_NO_CULL);
    glColor4f(1, 1, 1, 1);
    flatQuad(-1, 0.05f, 0.5f);
    int sum = 0, count = 0;
    // Only the middle row is scanned; a red value above 128 counts as lit.
    for (int x = 0; x < t->width; x++)
        if (readPixel(x, t->height / 2)[0] > 128) sum += x, count++;
    popRenderTarget();
    // Rounds the mean column to the nearest: columns 62 to 65 give sum 254 and count 4, so (508 +
    // 4) / 8 = 64.
    return count ? (2 * sum + count) / (2 * count) : -1;  // centre of the lit columns
}

TEST(RenderPresets, PerspectiveOffsetSlidesThePictureAQuarterWidth) {
    renderTestContext();
    // An offset of 0.5 must move the bar 32 of the 128 columns.
    RenderTarget* t = createRenderTarget(128, 72, RF_NO_MIPMAP);
    int centre = barColumn(t, 0.0f);
    int shifted = barColumn(t, 0.5f);
    EXPECT_NEAR(centre, 64, 1);
    EXPECT_NEAR(shifted - centre, 32, 1);
    resetRenderState(nullptr);
}

TEST(RenderPresets, FogWithClearOnlyColorFadesToBlackOverSixtyFourUnits) {
    renderTestContext();
    RenderTarget* t = createRenderTarget(8, 8, RF_NO_MIPMAP);
    pushRenderTarget(t);
    for (float distance : {0.5f, 16.0f, 32.0f, 48.0f, 70.0f}) {
        // The state is reset for every distance, and the reset turns fog off, so the fog has to be
        // set again each time.
        resetRenderState(&clearOnlyColor);
        setPerspective(90, 0, 0, 0.1f, 1000, 0);
        // Linear fog from 0 to 64 toward clearOnlyColor, which is black.
        setLinearFog(&clearOnlyColor, 0, 64);
        applyRenderFlags(RF_NO_CULL);
        float s = distance * 2;  // covers the whole view
        glColor4f(1, 1, 1, 1);
        flatQuad(-distance, s, s);
        // Linear fog keeps (64 - d) / 64 of the white: at 16 that is 255 * 48 / 64 = 191.25; from
        // 64 on the pixel is black.
        double expected = distance >= 64 ? 0 : 255 * (64 - distance) / 64;
        EXPECT_NEAR(readPixel(4, 4)[0], expected, 3) << distance;
    }
    popRenderTarget();
    resetRenderState(nullptr);
}

TEST(RenderPresets, ProgressBarDrawsOnlyBeforeLoadingDone) {
    renderTestContext();
    // 100 rows: the bar's 0.1 of the height covers rows 48 to 52.
    RenderTarget* t = createRenderTarget(46, 100, RF_NO_MIPMAP);
    // A red fill, so any pixel the bar touches no longer reads red.
    fillTarget(t, 1, 0, 0, 1);
    pushRenderTarget(t);
    loadingDone = 1;
    progressStep = 5;
    drawProgressBar();
    // With loading done the call draws nothing and does not count the step.
    EXPECT_EQ(progressStep, 5);
    EXPECT_EQ(readPixel(2, 50), (std::array<int, 4>{255, 0, 0, 255}));

    // Step 0 shows an empty bar; step 23 a full one; each call counts once.
    loadingDone = 0;
    progressStep = 0;
    drawProgressBar();
    EXPECT_EQ(progressStep, 1);
    // At step 0 the bar's area reads black with alpha 0.
    EXPECT_EQ(readPixel(2, 50), (std::array<int, 4>{0, 0, 0, 0}));
    progressStep = 11;  // the bar covers 11/23 of the width: columns 0 to 21
    drawProgressBar();
    EXPECT_EQ(readPixel(2, 50)[0], 255);
    EXPECT_EQ(readPixel(21, 50)[0], 255);
    EXPECT_EQ(readPixel(22, 50)[0], 0);
    // Row 45 lies below rows 48 to 52, so it keeps the black from the earlier call.
    EXPECT_EQ(readPixel(2, 45)[0], 0);  // below the bar
    progressStep = 23;
    drawProgressBar();
    EXPECT_EQ(readPixel(45, 50)[0], 255);
    // At step 23 the bar reaches the last column, while row 55 stays outside it.
    EXPECT_EQ(readPixel(45, 55)[0], 0);
    EXPECT_EQ(progressStep, 24);
    // Restores the quiet state renderTestContext sets up.
    loadingDone = 1;
    popRenderTarget();
    resetRenderState(nullptr);
}
