// Shader build errors with their exact texts, and the three passes on small real targets.
#include <gtest/gtest.h>

#include <cmath>

#include "render_fixture.h"

// Minimal shaders that compile and link; each failing case pairs one of them with a broken stage.
static const char* goodVertex = "void main() { gl_Position = ftransform(); }";
static const char* goodFragment = "void main() { gl_FragColor = vec4(1.0); }";

// The post-processing programs are kept in globals, so they are compiled only on the first call.
// Later calls just ensure the GL context.
static void passContext() {
    renderTestContext();
    static bool built = false;
    if (!built) {
        loadShaderEntryPoints();
        buildPostPrograms();
        built = true;
    }
}

TEST(PostfxShaders, ProgramsBuildAndCompileErrorsNameProgramAndStage) {
    passContext();
    EXPECT_NE(outlineProgram, 0u);
    EXPECT_NE(downzProgram, 0u);
    EXPECT_NE(outlineEnviProgram, 0u);
    EXPECT_NE(blurzProgram, 0u);
    // Every program that reads a source texture must expose a colortex sampler. A location of -1
    // would mean the linked program has no such active uniform.
    for (ShaderProgram p : {outlineProgram, downzProgram, blurzProgram})
        EXPECT_NE(vgl::glGetUniformLocationARB(p, "colortex"), -1);
    EXPECT_NE(vgl::glGetUniformLocationARB(outlineProgram, "cthru"), -1);
    EXPECT_NE(vgl::glGetUniformLocationARB(outlineEnviProgram, "envitex"), -1);

    MessageRecorder recorder;
    // The missing semicolon breaks the vertex stage, so the message is tagged [VS]. Only the first
    // message is checked, and further ones are allowed.
    buildShaderProgram("outline", "void main() { gl_Position = ftransform() }", goodFragment);
    ASSERT_GE(recorder.errors.size(), 1u);
    const std::string prefix = "Error compiling shader outline [VS]: ";
    EXPECT_EQ(recorder.errors[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(recorder.errors[0].size(), prefix.size());  // the driver's log follows

    recorder.errors.clear();
    // The stray plus breaks only the fragment stage, so the tag is [FS].
    buildShaderProgram("downz", goodVertex, "void main() { gl_FragColor = vec4(1.0) + ; }");
    ASSERT_GE(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].rfind("Error compiling shader downz [FS]: ", 0), 0u)
        << recorder.errors[0];
}

TEST(PostfxShaders, LinkFailureGivesNameLineFeedAndLog) {
    passContext();
    MessageRecorder recorder;
    // Compiles, but the function it calls is defined nowhere.
    buildShaderProgram("outline", goodVertex,
                       "vec3 missing(); void main() { gl_FragColor = vec4(missing(), 1.0); }");
    // Both stages compile, so exactly one message is expected: the link failure, with the driver
    // log after a line feed.
    ASSERT_EQ(recorder.errors.size(), 1u);
    const std::string prefix = "Error linking shader outline\n";
    EXPECT_EQ(recorder.errors[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(recorder.errors[0].size(), prefix.size());
}

// The target is pushed only while it is read back. The first pixel off by more than the tolerance
// stops the test and reports the pixel and channel.
static void expectEverywhere(RenderTarget* t, std::array<int, 4> want, int tolerance) {
    pushRenderTarget(t);
    for (int y = 0; y < t->height; y++)
        for (int x = 0; x < t->width; x++) {
            std::array<int, 4> p = readPixel(x, y);
            for (int c = 0; c < 4; c++)
                ASSERT_NEAR(p[c], want[c], tolerance) << "pixel " << x << "," << y << " channel " << c;
        }
    popRenderTarget();
}

// Runs pass into dest and leaves the stack as it was.
template <class Pass>
static void into(RenderTarget* dest, Pass pass) {
    pushRenderTarget(dest);
    pass();
    popRenderTarget();
}

TEST(PostfxPasses, DownsampleOfOneTexelIsUnchanged) {
    passContext();
    RenderTarget* src = createRenderTarget(1, 1, 0);
    RenderTarget* dst = createRenderTarget(1, 1, 0);
    // As bytes, 0.2, 0.6 and 1.0 become 51, 153 and 255. With a white colour, downsampling a
    // single texel must return them unchanged.
    fillTarget(src, 0.2f, 0.6f, 1.0f, 0.5f);
    Color4 white = {1, 1, 1, 1};
    into(dst, [&] { downsamplePass(src, &white); });
    expectEverywhere(dst, {51, 153, 255, 255}, 1);  // alpha is always written as 1
}

TEST(PostfxPasses, OutlineOfFlatColour) {
    passContext();
    RenderTarget* src = createRenderTarget(8, 8, 0);
    RenderTarget* dst = createRenderTarget(8, 8, 0);
    fillTarget(src, 0.2f, 0.4f, 0.6f, 1.0f);
    Color4 colour = {1.0f, 0.5f, 0.25f, 1.0f};
    struct Case {
        float bias, scale, cthru;
        std::array<int, 4> want;
    } cases[] = {
        {0.5f, 0.8f, 0.0f, {102, 51, 26, 255}},  // bias * scale * colour
        {0.0f, 0.8f, 0.0f, {0, 0, 0, 255}},      // no edges, no bias: black
        {0.5f, 0.0f, 0.0f, {0, 0, 0, 255}},      // scale 0: black
        {0.5f, 0.8f, 1.0f, {51, 102, 153, 255}}, // cthru 1: the source itself
    };
    // A flat source has no edges, so only the bias counts. For the first case, 0.5*0.8 times the
    // colour 1, 0.5 and 0.25 gives 0.4, 0.2 and 0.1, or 102, 51 and 26 as bytes. With cthru 1 the
    // output is the source: 0.2, 0.4 and 0.6, or 51, 102 and 153.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bias << " " << c.scale << " " << c.cthru);
        into(dst, [&] { outlinePass(src, 1.0f, c.bias, c.scale, c.cthru, &colour); });
        expectEverywhere(dst, c.want, 1);
    }
}

// An opaque black target with the columns x .. x + width - 1 white.
static void blackWithWhiteColumns(RenderTarget* target, int x, int width) {
    fillTarget(target, 0, 0, 0, 1);
    pushRenderTarget(target);
    // The scissor limits the white clear to the chosen columns. The clear colour is then set back
    // to black and scissoring turned off, so later clears fill whole targets.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, 0, width, target->height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    popRenderTarget();
}

TEST(PostfxPasses, OutlineMarksAnEdgeAndNothingElse) {
    passContext();
    // Left half black, right half white: the only difference is at column 4.
    RenderTarget* src = createRenderTarget(8, 4, 0);
    RenderTarget* dst = createRenderTarget(8, 4, 0);
    blackWithWhiteColumns(src, 4, 4);
    Color4 white = {1, 1, 1, 1};
    into(dst, [&] { outlinePass(src, 1.0f, 0.0f, 0.25f, 0.0f, &white); });
    pushRenderTarget(dst);
    for (int x = 0; x < 8; x++) {
        // left and diagonal neighbours differ by 3 each: (3 + 1.5) * 0.25 = 1.125, clamped
        int want = x == 4 ? 255 : 0;
        // Row 2 is an inner row of the four-row target. Only red is checked, because the outline
        // colour is white.
        EXPECT_EQ(readPixel(x, 2)[0], want) << x;
    }
    popRenderTarget();
}

TEST(PostfxPasses, OutlineLeftColumnComparesWithTheTexelAtRadius) {
    passContext();
    // Black with one white column at x = 1: column 0's left neighbour is read at u = radiusx,
    // half-way into that white column, not at column 0 again.
    RenderTarget* src = createRenderTarget(8, 4, 0);
    RenderTarget* dst = createRenderTarget(8, 4, 0);
    blackWithWhiteColumns(src, 1, 1);
    Color4 white = {1, 1, 1, 1};
    into(dst, [&] { outlinePass(src, 1.0f, 0.0f, 0.25f, 0.0f, &white); });
    pushRenderTarget(dst);
    // left 3 * 0.5 plus diagonal 3 * 0.5 * 0.5, times 0.25: 0.5625
    EXPECT_NEAR(readPixel(0, 2)[0], 143, 2);
    // Column 5 is several texels from the white column, so it sees no difference and stays black.
    EXPECT_EQ(readPixel(5, 2)[0], 0);
    popRenderTarget();
}

TEST(PostfxPasses, BindTextureUnitTakesUnitsZeroToSevenElseZero) {
    passContext();
    RenderTarget* src = createRenderTarget(2, 2, 0);
    // Each pair is the unit asked for and the unit expected: 3 and 7 are kept, while 8 and -1 fall
    // back to unit 0.
    for (auto row : {std::make_pair(3, 3), std::make_pair(7, 7), std::make_pair(8, 0), std::make_pair(-1, 0)}) {
        bindTextureUnit(src->texture, row.first, GL_TEXTURE_2D, RF_CLAMP | RF_NO_MIPMAP);
        EXPECT_EQ(glInt(GL_ACTIVE_TEXTURE_ARB), (GLint)(GL_TEXTURE0_ARB + row.second)) << row.first;
        // The client-side active unit must follow the server-side one.
        EXPECT_EQ(glInt(GL_CLIENT_ACTIVE_TEXTURE_ARB), (GLint)(GL_TEXTURE0_ARB + row.second));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), (GLint)src->texture);
        EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
        // Texturing is disabled on each unit after it is checked, so the next row starts from a
        // clean unit.
        glDisable(GL_TEXTURE_2D);
    }
    // The client active unit is set back to 0 before resetTextureUnits.
    vgl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    resetTextureUnits();
}

TEST(PostfxPasses, BlurRadiusZeroCopiesTimesColourAndBlurSpreadsAPoint) {
    passContext();
    RenderTarget* src = createRenderTarget(5, 5, 0);
    RenderTarget* dst = createRenderTarget(5, 5, 0);
    fillTarget(src, 0.4f, 0.8f, 1.0f, 1.0f);
    Color4 tint = {1.0f, 0.5f, 0.25f, 1.0f};
    into(dst, [&] { blurPass(src, &tint, 0.0f); });
    // With radius 0 each texel is copied times the tint: 0.4*1, 0.8*0.5 and 1.0*0.25 give 0.4, 0.4
    // and 0.25, or 102, 102 and 64 as bytes.
    expectEverywhere(dst, {102, 102, 64, 255}, 1);

    // One white texel in the middle spreads as the tent 4/2/1 over 16.
    fillTarget(src, 0, 0, 0, 1);
    pushRenderTarget(src);
    glEnable(GL_SCISSOR_TEST);
    glScissor(2, 2, 1, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    popRenderTarget();
    Color4 white = {1, 1, 1, 1};
    into(dst, [&] { blurPass(src, &white, 1.0f); });
    pushRenderTarget(dst);
    // The centre keeps 4/16 = 0.25, or 64. A side neighbour gets 2/16, or 32, and a diagonal one
    // gets 1/16, or 16. Pixel (0,0) is two texels away, beyond radius 1, so it stays 0.
    EXPECT_NEAR(readPixel(2, 2)[0], 64, 1);
    EXPECT_NEAR(readPixel(1, 2)[0], 32, 1);
    EXPECT_NEAR(readPixel(1, 1)[0], 16, 1);
    EXPECT_EQ(readPixel(0, 0)[0], 0);
    popRenderTarget();
}

TEST(PostfxPasses, PassesLeaveStackMatricesAndProgramAsFound) {
    passContext();
    RenderTarget* src = createRenderTarget(4, 4, 0);
    RenderTarget* dst = createRenderTarget(2, 2, 0);
    pushRenderTarget(dst);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection and modelview matrices get distinct translations, so m[12] and m[13] show
    // whether the pass restored each one.
    glTranslatef(5, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 7, 0);
    Color4 white = {1, 1, 1, 1};
    downsamplePass(src, &white);
    // A targetTop of 1 means dst is still the only target pushed: the pass popped whatever it
    // pushed.
    EXPECT_EQ(targetTop, 1);
    EXPECT_EQ(glInt(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 5);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[13], 7);
    // The modelview translation is cleared before the target is popped, so later tests do not
    // inherit it.
    glLoadIdentity();
    popRenderTarget();
    resetRenderState(nullptr);
    resetTextureUnits();
}
