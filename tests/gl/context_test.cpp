/*
 * Checks that an off-screen compatibility context comes up with multitexturing, that extension
 * lookup needs whole names, and that a green clear reads back.
 */
#include <gtest/gtest.h>

#include "render/glapi.h"
#include "render/render.h"
#include "veldtest.h"

TEST(GlContext, MesaCompatibilityContextOffScreen) {
    glTestContext(64, 64);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_TRUE(hasExtension("GL_ARB_multitexture"));
    // A prefix of a real extension's name must not count as that extension.
    EXPECT_FALSE(hasExtension("GL_ARB_multi"));
    EXPECT_NE(vgl::glActiveTextureARB, nullptr);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4];
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 255);
}
