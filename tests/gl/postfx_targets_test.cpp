// The render-target stack, its viewports, target creation and drawing targets back.
#include <gtest/gtest.h>

#include "render_fixture.h"

// Returns the current viewport as x, y, width and height.
static std::array<int, 4> viewport() {
    std::array<int, 4> v;
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

TEST(PostfxStack, ScreenViewportIsLetterboxedAndTargetsAreNot) {
    renderTestContext();
    // The display settings are saved here and restored at the end, with initRenderTargets rerun,
    // so later tests see the original screen target.
    DisplaySettings saved = displaySettings;
    RenderTarget* t = createRenderTarget(512, 384, RF_NO_MIPMAP);
    displaySettings.width = 1024;
    displaySettings.height = 768;
    displaySettings.letterboxScale = 0.75f;
    initRenderTargets();
    EXPECT_EQ(screenTarget->width, 1024);
    EXPECT_EQ(targetStack[0], screenTarget);

    applyTargetViewport();
    // Letterboxing scales only the screen's height: 768*0.75 = 576, centred with (768 - 576)/2 =
    // 96 rows above and below.
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 96, 1024, 576}));
    pushRenderTarget(t);
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 512, 384}));
    // Pushing a target binds its framebuffer and gives it a full-size viewport with no letterbox.
    EXPECT_EQ(glInt(GL_FRAMEBUFFER_BINDING_EXT), (GLint)t->fbo);
    // every projection set-up goes through the same rule
    setOrtho();
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 512, 384}));
    popRenderTarget();
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 96, 1024, 576}));
    EXPECT_EQ(glInt(GL_FRAMEBUFFER_BINDING_EXT), 0);

    displaySettings.letterboxScale = 0.9f;  // 16:10
    setPerspective(90, 0, 0, 0.1f, 100, 0);
    // 768*0.9 = 691.2 is truncated to 691, and (768 - 691)/2 = 38.5 is truncated to 38.
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 38, 1024, 691}));

    displaySettings = saved;
    initRenderTargets();
    applyTargetViewport();
}

TEST(PostfxStack, OverflowAndUnderflowReportAndStayInsideTheStack) {
    renderTestContext();
    MessageRecorder recorder;
    // Popping the bare stack reports an underflow and leaves targetTop at 0.
    popRenderTarget();
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"fbo stack underflow"});
    EXPECT_EQ(targetTop, 0);

    RenderTarget* t = createRenderTarget(4, 4, RF_NO_MIPMAP);
    // Entry 0 is the screen, so 255 pushes fill entries 1 to 255, and no error is added.
    for (int i = 0; i < 255; i++) pushRenderTarget(t);
    EXPECT_EQ(targetTop, 255);
    EXPECT_EQ(recorder.errors.size(), 1u);
    RenderTarget* sentinel = (RenderTarget*)&recorder;  // never bound: the push is refused
    // The push above index 255 is refused before anything is bound, so the sentinel is never used
    // as a target; the top entry is still t.
    pushRenderTarget(sentinel);
    EXPECT_EQ(recorder.last(), "fbo stack overflow");
    EXPECT_EQ(targetTop, 255);
    EXPECT_EQ(targetStack[255], t);
    // 255 pops bring the stack back to the screen with no new message, and framebuffer 0 is bound
    // again.
    for (int i = 0; i < 255; i++) popRenderTarget();
    EXPECT_EQ(targetTop, 0);
    EXPECT_EQ(recorder.errors.size(), 2u);
    EXPECT_EQ(glInt(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

TEST(PostfxTargets, CreationMipmapsCompletenessAndProgressStep) {
    renderTestContext();
    loadingDone = 0;
    int step = progressStep;
    RenderTarget* plain = createRenderTarget(32, 16, 0);
    RenderTarget* single = createRenderTarget(32, 16, RF_NO_MIPMAP);
    loadingDone = 1;
    // Each target created while loadingDone is 0 advances progressStep by one, so two targets give
    // two steps.
    EXPECT_EQ(progressStep, step + 2);
    // Creating a target leaves the default framebuffer bound.
    EXPECT_EQ(glInt(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_NE(plain->fbo, 0u);
    EXPECT_NE(plain->depthBuffer, 0u);
    EXPECT_NE(plain->texture, 0u);
    EXPECT_EQ(plain->width, 32);
    EXPECT_EQ(plain->height, 16);

    GLint w = -1;
    glBindTexture(GL_TEXTURE_2D, plain->texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 16);  // the chain is allocated
    EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), (GLint)plain->texture);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // The minifying filter is nearest even though this target has a mipmap chain.
    EXPECT_EQ(filter, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, single->texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 0);  // no glGenerateMipmapEXT with 0x20

    // the depth buffer works: a nearer quad hides a farther one
    pushRenderTarget(single);
    EXPECT_EQ(vgl::glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
    resetRenderState(&clearOnlyColor);
    setOrtho();
    applyRenderFlags(0);
    for (float z : {-0.5f, 0.5f}) {  // the nearer red first, then a farther blue
        glColor4f(z < 0, 0, z > 0, 1);
        flatQuad(z);
    }
    // The farther blue quad is drawn second; red at (5,5) shows that it failed the depth test.
    EXPECT_EQ(readPixel(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    popRenderTarget();
    resetRenderState(nullptr);
}

TEST(PostfxTargets, IncompleteFramebufferMessages) {
    renderTestContext();
    const std::pair<unsigned, const char*> table[] = {
        {0x8CD6, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n"},
        {0x8CD7, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n"},
        {0x8CD8, "UNKNWON\n"},
        {0x8CD9, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n"},
        {0x8CDA, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n"},
        {0x8CDB, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n"},
        {0x8CDC, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n"},
        {0x8CDD, "GL_FRAMEBUFFER_UNSUPPORTED_EXT\n"},
        {0, "UNKNWON\n"},
    };
    // Codes with no name of their own, 0x8CD8 and 0, share the same fallback text.
    for (auto& row : table) EXPECT_STREQ(framebufferStatusText(row.first), row.second) << row.first;

    // A real incomplete framebuffer: nothing attached.
    MessageRecorder recorder;
    GLuint fbo = 0;
    vgl::glGenFramebuffersEXT(1, &fbo);
    vgl::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    // A framebuffer with nothing attached must report the missing-attachment text once, through
    // the recorder.
    checkFramebuffer();
    vgl::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    vgl::glDeleteFramebuffersEXT(1, &fbo);
    EXPECT_EQ(recorder.errors,
              std::vector<std::string>{"GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n"});
}

TEST(PostfxTargets, DrawRenderTargetTintsAddsAndLeavesNearestFilters) {
    renderTestContext();
    RenderTarget* source = createRenderTarget(4, 4, 0);
    RenderTarget* dest = createRenderTarget(8, 8, RF_NO_MIPMAP);
    fillTarget(source, 0.8f, 0.4f, 1.0f, 1.0f);
    fillTarget(dest, 0.0f, 0.2f, 0.0f, 1.0f);
    pushRenderTarget(dest);
    Color4 tint = {0.5f, 1.0f, 0.5f, 1.0f};
    drawRenderTarget(source, &tint, RF_BLEND_ADD | RF_MIPMAP_LINEAR);
    std::array<int, 4> p = readPixel(3, 5);
    // The source times the tint is added to the destination: red 0.8*0.5 = 0.4 gives 102 over 0,
    // green 0.4*1 gives 102 over 51, and blue 1.0*0.5 gives 128 over 0.
    EXPECT_NEAR(p[0], 102, 1);
    EXPECT_NEAR(p[1], 51 + 102, 1);
    EXPECT_NEAR(p[2], 128, 1);
    popRenderTarget();

    glBindTexture(GL_TEXTURE_2D, source->texture);
    GLint mag = 0, min = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    // The source texture's filters are nearest again afterwards, although RF_MIPMAP_LINEAR was
    // asked for while drawing.
    EXPECT_EQ(mag, GL_NEAREST);
    EXPECT_EQ(min, GL_NEAREST);
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    resetRenderState(nullptr);
    resetTextureUnits();
}
