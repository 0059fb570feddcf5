// Texture sampling from the flag word, binding on unit 0, and solid textures read back level
// by level.
#include <gtest/gtest.h>

#include <vector>

#include "render_fixture.h"
#include "texture/texture.h"

// Reads an integer parameter of the texture bound to GL_TEXTURE_2D on the active unit, so a
// texture must be bound before each call.
static GLint texParam(GLenum name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

// Reads the generation mode of one coordinate (GL_S, GL_T or GL_R) on the active unit.
static GLint genMode(GLenum coord) {
    GLint v = 0;
    glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &v);
    return v;
}

// Each row pairs a flag word with the sampling state applyTextureFlags must leave on the bound
// texture. RF_NEAREST picks the nearest form of each filter, and RF_NO_MIPMAP beats
// RF_MIPMAP_LINEAR. With two generation bits set, the first of sphere map, object linear, eye
// linear and reflection map wins, so RF_SPHERE_MAP | RF_OBJECT_LINEAR gives GL_SPHERE_MAP and
// RF_EYE_LINEAR | RF_REFLECTION_MAP gives GL_EYE_LINEAR.
TEST(TextureFlags, SamplingTableAndGenerationPriority) {
    renderTestContext();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    struct Case {
        uint32_t flags;
        GLint minFilter, magFilter, wrap;
        int gen;  // 0 none, else the mode of S and T
        // Only reflection mapping also generates R.
        bool genR;
    } cases[] = {
        {0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, 0, false},
        {RF_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, 0, false},
        {RF_NO_MIPMAP, GL_LINEAR, GL_LINEAR, GL_REPEAT, 0, false},
        {RF_NO_MIPMAP | RF_NEAREST, GL_NEAREST, GL_NEAREST, GL_REPEAT, 0, false},
        {RF_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, 0, false},
        {RF_MIPMAP_LINEAR | RF_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT, 0, false},
        {RF_MIPMAP_LINEAR | RF_NO_MIPMAP, GL_LINEAR, GL_LINEAR, GL_REPEAT, 0, false},
        {RF_CLAMP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, 0, false},
        {RF_SPHERE_MAP | RF_OBJECT_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_SPHERE_MAP, false},
        {RF_OBJECT_LINEAR | RF_EYE_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_OBJECT_LINEAR, false},
        {RF_EYE_LINEAR | RF_REFLECTION_MAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_EYE_LINEAR, false},
        {RF_REFLECTION_MAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REFLECTION_MAP_ARB, true},
        // bits outside the sampling mask change nothing
        {RF_BLEND_ADD | RF_NO_CULL | RF_NO_DEPTH, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        // Blending is forced off and Q and R forced on before every call, so the checks below
        // prove applyTextureFlags turns Q and R off itself, keeps R only for reflection maps, and
        // never enables blending.
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_GEN_Q);
        glEnable(GL_TEXTURE_GEN_R);
        applyTextureFlags(c.flags);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(texParam(GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(texParam(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(texParam(GL_TEXTURE_WRAP_T), c.wrap);
        EXPECT_EQ((bool)glIsEnabled(GL_TEXTURE_GEN_S), c.gen != 0);
        EXPECT_EQ((bool)glIsEnabled(GL_TEXTURE_GEN_T), c.gen != 0);
        EXPECT_EQ((bool)glIsEnabled(GL_TEXTURE_GEN_R), c.genR);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        // The mode is read only when generation is on, since a disabled coordinate keeps whatever
        // mode it had.
        if (c.gen) {
            EXPECT_EQ(genMode(GL_S), c.gen);
            EXPECT_EQ(genMode(GL_T), c.gen);
        }
        // Object-linear generation also loads its planes: S follows object x and T follows object
        // z.
        if (c.gen == GL_OBJECT_LINEAR) {
            GLfloat s[4], t[4];
            glGetTexGenfv(GL_S, GL_OBJECT_PLANE, s);
            glGetTexGenfv(GL_T, GL_OBJECT_PLANE, t);
            EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{1, 0, 0, 0}));
            EXPECT_EQ(std::vector<float>(t, t + 4), (std::vector<float>{0, 0, 1, 0}));
        }
        if (c.genR) {
            EXPECT_EQ(genMode(GL_R), GL_REFLECTION_MAP_ARB);
        }
    }
    // Flags 0 switch generation off again before the texture is deleted.
    applyTextureFlags(0);
    glDeleteTextures(1, &name);
}

// createSolidTexture keeps only the creation bits of its flags, and bindTexture works on unit 0 in
// modelview mode whatever unit and matrix mode were current.
TEST(TextureBind, UnitZeroOnlyCreationBitsScaleAndThreeDLeftAlone) {
    renderTestContext();
    loadingDone = 1;
    // The last three numbers become the diagonal of the texture matrix loaded at bind (m[0], m[5],
    // m[10] below), and RF_BLEND_ADD is dropped from the stored flags.
    Texture* t = createSolidTexture(4, 4, 10, 20, 30, 40, 0.5f, 0.25f, 2.0f, RF_NO_MIPMAP | RF_BLEND_ADD);
    EXPECT_EQ(t->flags, (uint32_t)RF_NO_MIPMAP);
    // Units 1 to 3 get 2D and 3D texturing on, so the checks after the bind show 2D switched off
    // on each and 3D left as it was.
    for (int unit = 1; unit < 4; unit++) {
        vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_3D);
    }
    // Unit 2 and the projection matrix are left current to show that bindTexture switches to unit
    // 0 and back to modelview.
    vgl::glActiveTextureARB(GL_TEXTURE2_ARB);
    glMatrixMode(GL_PROJECTION);
    // The caller's RF_BLEND_ALPHA still leaves blending off.
    bindTexture(t, RF_MIPMAP_LINEAR | RF_BLEND_ALPHA);
    EXPECT_EQ(glInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), (GLint)t->glName);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // the texture's own 0x20 overrides the caller's mipmap bit
    EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    GLfloat env[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
    EXPECT_EQ(std::vector<float>(env, env + 4), (std::vector<float>{1, 1, 1, 1}));
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 0.25f);
    EXPECT_FLOAT_EQ(m[10], 2.0f);
    for (int unit = 1; unit < 4; unit++) {
        vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_3D)) << unit;
    }
    // Restores the units and the texture matrix so later tests do not inherit the scale.
    resetTextureUnits();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    // With a recorder alive, a null texture is reported as an error and bindTexture returns
    // instead of ending the process.
    MessageRecorder recorder;
    bindTexture(nullptr, 0);
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"error: NULL texture"});
}

// Level `level` of the bound texture as RGBA bytes, with its size.
static std::vector<uint8_t> level(int lv, int* w, int* h) {
    // A level the texture lacks reads back as width and height 0, which gives an empty vector and
    // no glGetTexImage call; the tests use this to show where the mipmap chain stops.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, lv, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, lv, GL_TEXTURE_HEIGHT, h);
    std::vector<uint8_t> px((size_t)*w * *h * 4);
    if (!px.empty()) glGetTexImage(GL_TEXTURE_2D, lv, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// n copies of one texel, laid out as a level's RGBA bytes.
static std::vector<uint8_t> repeat(int n, std::vector<uint8_t> texel) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; i++) v.insert(v.end(), texel.begin(), texel.end());
    return v;
}

// The generated levels are not plain averages. From an all-white level 0, the 4x4 texture gets
// 242/229 at level 1 and 200/156 at level 2, so alpha falls faster than colour. In the 8x8 case,
// level 1 shows the loss at the border: corners drop to 233/213, other edge texels to 247/238, and
// the four inner texels stay 255.
TEST(TextureSolid, FilteredMipmapsReadBackLevelByLevel) {
    renderTestContext();
    int w, h;
    Texture* t4 = createSolidTexture(4, 4, 255, 255, 255, 255, 1, 1, 1, 0);
    glBindTexture(GL_TEXTURE_2D, t4->glName);
    EXPECT_EQ(level(0, &w, &h), repeat(16, {255, 255, 255, 255}));
    EXPECT_EQ(level(1, &w, &h), repeat(4, {242, 242, 242, 229}));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(level(2, &w, &h), repeat(1, {200, 200, 200, 156}));
    EXPECT_EQ(w, 1);

    Texture* t8 = createSolidTexture(8, 8, 255, 255, 255, 255, 1, 1, 1, 0);
    glBindTexture(GL_TEXTURE_2D, t8->glName);
    std::vector<uint8_t> l1 = level(1, &w, &h);
    ASSERT_EQ(w, 4);
    auto at = [&](int x, int y) { return std::vector<uint8_t>(&l1[(y * 4 + x) * 4], &l1[(y * 4 + x) * 4 + 4]); };
    EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{233, 233, 233, 213}));
    EXPECT_EQ(at(3, 3), (std::vector<uint8_t>{233, 233, 233, 213}));
    EXPECT_EQ(at(1, 0), (std::vector<uint8_t>{247, 247, 247, 238}));
    EXPECT_EQ(at(3, 2), (std::vector<uint8_t>{247, 247, 247, 238}));
    EXPECT_EQ(at(1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(at(2, 2), (std::vector<uint8_t>{255, 255, 255, 255}));

    // A 4x1 texture keeps height 1 while its width halves: 249/242 at width 2, then 227/200 at
    // width 1.
    Texture* t41 = createSolidTexture(4, 1, 255, 255, 255, 255, 1, 1, 1, 0);
    glBindTexture(GL_TEXTURE_2D, t41->glName);
    EXPECT_EQ(level(1, &w, &h), repeat(2, {249, 249, 249, 242}));
    EXPECT_EQ(h, 1);
    EXPECT_EQ(level(2, &w, &h), repeat(1, {227, 227, 227, 200}));

    // A 1x1 texture still gets a level 1, an exact copy of level 0.
    Texture* t1 = createSolidTexture(1, 1, 17, 99, 180, 201, 1, 1, 1, 0);
    glBindTexture(GL_TEXTURE_2D, t1->glName);
    EXPECT_EQ(level(0, &w, &h), repeat(1, {17, 99, 180, 201}));
    EXPECT_EQ(level(1, &w, &h), repeat(1, {17, 99, 180, 201}));

    // The white texture of start-up: level 0 only, never mipmapped at bind.
    Texture* white = createSolidTexture(1, 1, 255, 255, 255, 255, 1, 1, 1, RF_NO_MIPMAP);
    glBindTexture(GL_TEXTURE_2D, white->glName);
    EXPECT_EQ(level(0, &w, &h), repeat(1, {255, 255, 255, 255}));
    // Only the width matters here: 0 means level 1 does not exist.
    level(1, &w, &h);
    EXPECT_EQ(w, 0);
}

// initTextConsole, called while loadingDone is 0, advances progressStep by two. consoleTexture2
// has levels 0 to 7, the last one 1x1 and transparent black, and no level 8.
TEST(TextureSolid, ConsoleTexturesHaveEightLevelsAndTakeTwoSteps) {
    renderTestContext();
    loadingDone = 0;
    int step = progressStep;
    initTextConsole();
    loadingDone = 1;
    EXPECT_EQ(progressStep, step + 2);
    ASSERT_NE(consoleTexture1, nullptr);
    ASSERT_NE(consoleTexture2, consoleTexture1);
    EXPECT_EQ(consoleTexture1->width, 128);
    EXPECT_EQ(consoleTexture1->flags, 0u);
    glBindTexture(GL_TEXTURE_2D, consoleTexture2->glName);
    int w, h;
    EXPECT_EQ(level(7, &w, &h), repeat(1, {0, 0, 0, 0}));
    EXPECT_EQ(w, 1);
    level(8, &w, &h);
    EXPECT_EQ(w, 0);
    // the scratch memory is released
    EXPECT_EQ(tempmalloc(0), (void*)tempTop);
}
