// The render-flag word read back from GL state, and its effect on real drawing.
#include <gtest/gtest.h>

#include "render_fixture.h"

struct FlagCase {
    uint32_t flags;
    bool cull;
    GLenum cullFace;
    bool depthTest;
    bool depthWrite;
    GLenum depthFunc;
    bool blend;
    GLenum source, destination;
    bool alphaTest;
};

TEST(RenderFlags, TableOfCases) {
    renderTestContext();
    const FlagCase cases[] = {
        {0, true, GL_BACK, true, true, GL_LESS, false, 0, 0, false},
        {RF_CULL_FRONT, true, GL_FRONT, true, true, GL_LESS, false, 0, 0, false},
        {RF_NO_CULL | RF_CULL_FRONT, false, 0, true, true, GL_LESS, false, 0, 0, false},
        {RF_NO_DEPTH_WRITE, true, GL_BACK, true, false, GL_LESS, false, 0, 0, false},
        {RF_NO_DEPTH | RF_NO_DEPTH_WRITE, true, GL_BACK, false, false, GL_LESS, false, 0, 0, false},
        // additive is tested first, so the alpha test of 0x2000 never comes on
        {RF_BLEND_ADD | RF_BLEND_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE, false},
        {RF_BLEND_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {RF_BLEND_DARKEN, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, false},
        {RF_BLEND_MULTIPLY, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ZERO, GL_SRC_COLOR, false},
        {RF_BLEND_INV_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, false},
        {RF_BLEND_SCREEN, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE_MINUS_SRC_COLOR, false},
        {RF_BLEND_INVERT, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE_MINUS_DST_COLOR, GL_ZERO, false},
        {RF_BLEND_DIFFERENCE, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, false},
        {RF_BLEND_DST_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, false},
        {RF_BLEND_INV_DST_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, false},
        // priority among blend bits: 0x80000 before 0x1000, 0x40000000 before 0x20000000
        {RF_BLEND_MULTIPLY | RF_BLEND_INVERT, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE_MINUS_DST_COLOR, GL_ZERO, false},
        {RF_BLEND_DST_ALPHA | RF_BLEND_INV_DST_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, false},
        // sampling bits change nothing here
        {RF_SAMPLING_MASK, true, GL_BACK, true, true, GL_LESS, false, 0, 0, false},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        // Start from the opposite of what the case expects, so every setting must be made.
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glShadeModel(GL_FLAT);
        applyRenderFlags(c.flags);
        EXPECT_EQ((bool)glIsEnabled(GL_CULL_FACE), c.cull);
        if (c.cull) {
            EXPECT_EQ(glInt(GL_CULL_FACE_MODE), (GLint)c.cullFace);
        }
        EXPECT_EQ((bool)glIsEnabled(GL_DEPTH_TEST), c.depthTest);
        EXPECT_EQ(glInt(GL_DEPTH_WRITEMASK), c.depthWrite ? 1 : 0);
        EXPECT_EQ(glInt(GL_DEPTH_FUNC), (GLint)c.depthFunc);
        EXPECT_EQ((bool)glIsEnabled(GL_BLEND), c.blend);
        if (c.blend) {
            EXPECT_EQ(glInt(GL_BLEND_SRC), (GLint)c.source);
            EXPECT_EQ(glInt(GL_BLEND_DST), (GLint)c.destination);
        }
        EXPECT_EQ((bool)glIsEnabled(GL_ALPHA_TEST), c.alphaTest);
        if (c.alphaTest) {
            EXPECT_EQ(glInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
            GLfloat ref = -1;
            glGetFloatv(GL_ALPHA_TEST_REF, &ref);
            EXPECT_EQ(ref, 0.0f);
        }
        EXPECT_EQ(glInt(GL_SHADE_MODEL), GL_SMOOTH);
    }
    applyRenderFlags(0);
}

TEST(RenderFlags, StencilMarkingSetsStateAndClearBitLeavesIt) {
    renderTestContext();
    glDisable(GL_STENCIL_TEST);
    applyRenderFlags(RF_STENCIL_MARK);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glInt(GL_STENCIL_FUNC), GL_ALWAYS);
    // Reference and mask read back clamped to the stencil bits, which this window lacks.
    EXPECT_EQ(glInt(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(glInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    EXPECT_EQ(glInt(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    // Without the bit the stencil state is left as it is, not switched off.
    applyRenderFlags(0);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
}

// Draws a quad over the whole target at depth z (ortho: z maps straight to depth).
TEST(RenderFlags, BlendedDrawPassesAtEqualDepthOpaqueRedrawDoesNot) {
    renderTestContext();
    RenderTarget* t = createRenderTarget(8, 8, RF_NO_MIPMAP);
    pushRenderTarget(t);
    resetRenderState(&clearOnlyColor);
    setOrtho();
    glDisable(GL_ALPHA_TEST);
    applyRenderFlags(0);
    glColor4f(0.5f, 0, 0, 1);
    flatQuad(0.25f);
    applyRenderFlags(RF_BLEND_ADD);  // same depth: passes with LEQUAL
    glColor4f(0, 0.5f, 0, 1);
    flatQuad(0.25f);
    std::array<int, 4> p = readPixel(4, 4);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 128, 1);
    applyRenderFlags(0);  // same depth again, opaque: LESS rejects it
    glColor4f(0, 0, 1, 1);
    flatQuad(0.25f);
    EXPECT_EQ(readPixel(4, 4), p);
    popRenderTarget();
    resetRenderState(nullptr);
}
