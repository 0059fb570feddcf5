// Sprite batches on the real driver: the shape and size of a sprite, batching and the index
// buffer, the random angle table, and the state left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/core.h"
#include "particles/particles.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"
#include "veldtest.h"

// The size every GL test asks for: the off-screen window is made once, at the first size asked.
enum { W = 64, H = 64 };

static Texture* whiteTexture() {
    static Texture texture = {0, 1, 1, 1, 4, 4, RF_NO_MIPMAP};
    if (!texture.glName) {
        const unsigned char white[4 * 4 * 4] = {
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &texture.glName);
        glBindTexture(GL_TEXTURE_2D, texture.glName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return &texture;
}

// One unit per pixel, the eye looking down -z at the plane z = 0, where the particles lie.
static Camera pixelSpace() {
    glTestContext(W, H);
    resetRenderState(&clearOnlyColor);
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Camera camera = defaultCamera(1.0f);
    camera.eye = Vec3{W / 2, H / 2, 5};
    camera.target = Vec3{W / 2, H / 2, 0};
    return camera;
}

struct Pixels {
    std::vector<unsigned char> rgba = std::vector<unsigned char>(W * H * 4);
    Pixels() { glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()); }
    int red(int x, int y) const { return rgba[(y * W + x) * 4]; }
    int lit() const {
        int n = 0;
        for (int i = 0; i < W * H; i++) n += rgba[i * 4] > 0;
        return n;
    }
};

TEST(ParticleDraw, UnrotatedSpriteIsAScreenAlignedSquare) {
    Camera camera = pixelSpace();
    Vec3 position = {32, 32, 0};
    void* scratch = tempmalloc(0);
    drawParticles(whiteTexture(), &position, nullptr, nullptr, nullptr, nullptr, 1, &camera, 10.0f,
                  0.5f, 0, 0);
    EXPECT_EQ(tempmalloc(0), scratch);
    Pixels px;
    // Half-side 10 * 0.7071: pixel centres 25.5 .. 38.5 are covered in x and in y.
    int minX = W, maxX = -1, minY = H, maxY = -1;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (px.red(x, y)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 25);
    EXPECT_EQ(maxX, 38);
    EXPECT_EQ(minY, 25);
    EXPECT_EQ(maxY, 38);
    EXPECT_EQ(px.lit(), 14 * 14);
    EXPECT_NEAR(px.red(32, 32), 128, 1);  // the colour scale times the white texture
    // The state is as before: culling on, no client arrays, unit 0 selected, no GL error.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(ParticleDraw, RotationTurnsTheSquareIntoADiamond) {
    Camera camera = pixelSpace();
    Vec3 position = {32, 32, 0};
    float eighth = 0.125f;  // index 127: 127/1024 of a turn, corners on the axes
    drawParticles(whiteTexture(), &position, nullptr, &eighth, nullptr, nullptr, 1, &camera,
                  10.0f, 1.0f, PF_ROTATE, 0);
    Pixels px;
    EXPECT_EQ(px.red(40, 32), 255);  // near the corner on the x axis
    EXPECT_EQ(px.red(32, 23), 255);  // and on the y axis
    EXPECT_EQ(px.red(38, 38), 0);    // where the unrotated square has its corners
    EXPECT_EQ(px.red(25, 25), 0);
    int lit = px.lit();
    EXPECT_NEAR(lit, 200, 12);  // area 2 * size^2 whatever the angle
}

TEST(ParticleDraw, BatchesOf1024AndTheGrowingIndexBuffer) {
    Camera camera = pixelSpace();
    free(quadIndexBuffer);
    quadIndexBuffer = nullptr;
    quadIndexCapacity = 0;

    // One particle per pixel centre: a sprite of size 1 covers exactly one pixel.
    std::vector<Vec3> positions;
    for (int i = 0; i < 1025; i++)
        positions.push_back(Vec3{(float)(i % W) + 0.5f, (float)(i / W) + 0.5f, 0});
    drawParticles(whiteTexture(), positions.data(), nullptr, nullptr, nullptr, nullptr, 1,
                  &camera, 1.0f, 1.0f, 0, 0);
    EXPECT_EQ(quadIndexCapacity, 4);
    resetRenderState(&clearOnlyColor);
    drawParticles(whiteTexture(), positions.data(), nullptr, nullptr, nullptr, nullptr, 1025,
                  &camera, 1.0f, 1.0f, 0, 0);
    EXPECT_EQ(Pixels().lit(), 1025);
    ASSERT_EQ(quadIndexCapacity, 4096);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(quadIndexBuffer[i], i);

    // Nothing to draw: no particles, or all behind the eye.
    resetRenderState(&clearOnlyColor);
    drawParticles(whiteTexture(), positions.data(), nullptr, nullptr, nullptr, nullptr, 0,
                  &camera, 1.0f, 1.0f, 0, 0);
    camera.target.z = 10;
    drawParticles(whiteTexture(), positions.data(), nullptr, nullptr, nullptr, nullptr, 1025,
                  &camera, 1.0f, 1.0f, 0, 0);
    EXPECT_EQ(Pixels().lit(), 0);
    EXPECT_EQ(quadIndexCapacity, 4096);
}

TEST(ParticleDraw, AngleTableTakes1024DrawsOnceWhateverTheFlags) {
    Camera camera = pixelSpace();
    particleTablesFilled = 0;
    randomSeed = 4242;
    std::vector<int> expected;
    for (int i = 0; i < 1024; i++) expected.push_back(randomInt());
    uint32_t after = randomSeed;

    randomSeed = 4242;
    Vec3 position = {32, 32, 0};
    drawParticles(whiteTexture(), &position, nullptr, nullptr, nullptr, nullptr, 1, &camera, 4.0f,
                  1.0f, 0, 0);
    EXPECT_EQ(randomSeed, after);
    for (int i = 0; i < 1024; i++) ASSERT_EQ(particleRandomAngle[i], expected[i]);
    drawParticles(whiteTexture(), &position, nullptr, nullptr, nullptr, nullptr, 1, &camera, 4.0f,
                  1.0f, PF_ROTATE, 0);
    EXPECT_EQ(randomSeed, after);
    // Index 0 is -PI/4 with the program's circle constant, a hair short of -45 degrees.
    EXPECT_NEAR(particleAngleSin[0], -0.7071050f, 2e-7f);
    EXPECT_NEAR(particleAngleCos[0], 0.7071086f, 2e-7f);
}

TEST(ParticleDraw, MoreParticlesThanTheKeyBufferIsRefused) {
    Camera camera = pixelSpace();
    MessageRecorder messages;
    std::vector<Vec3> positions(SORT_CAPACITY + 1, Vec3{32, 32, 10});  // all behind the eye
    drawParticles(whiteTexture(), positions.data(), nullptr, nullptr, nullptr, nullptr,
                  SORT_CAPACITY + 1, &camera, 1.0f, 1.0f, 0, 0);
    EXPECT_EQ(messages.errors, std::vector<std::string>{"dumbass"});
    EXPECT_EQ(Pixels().lit(), 0);
}
