// JPEG files into textures: the power-of-two canvas, colour conversion and every failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render_fixture.h"
#include "texture/texture.h"

// Resolves a fixture name under the JPEG fixture folder through sourcePath, so the tests do not
// depend on the working directory.
static std::string fixture(const char* name) { return sourcePath(std::string("tests/fixtures/jpeg/") + name); }

// Only the first three channels are compared, each within tolerance, because lossy JPEG decoding
// cannot be expected to give exact values; alpha is never looked at here.
static void expectNear(const uint8_t* p, int r, int g, int b, int tolerance) {
    EXPECT_NEAR(p[0], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[2], b, tolerance);
}

// Each fixture is one flat colour. Checking the first and the last pixel is therefore enough to
// show the buffer is tightly packed RGB of the declared size, for greyscale and CMYK sources as
// much as for colour ones.
TEST(JpegPixels, ColourGreyAndCmykAllDecodeToRgb) {
    struct Case {
        const char* file;
        int w, h, r, g, b;
    } cases[] = {
        {"colour_64x32.jpg", 64, 32, 200, 40, 90},
        {"grey_48x16.jpg", 48, 16, 100, 100, 100},
        {"cmyk_32x24.jpg", 32, 24, 200, 40, 90},
        {"colour_1x1.jpg", 1, 1, 10, 220, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int w = 0, h = 0;
        // The last argument is the largest side allowed; 65536 is far above every fixture here, so
        // no case is refused for size.
        uint8_t* rgb = loadJpegPixels(fixture(c.file).c_str(), &w, &h, 65536);
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        expectNear(rgb, c.r, c.g, c.b, 4);
        // The last pixel starts at (w*h - 1)*3 bytes: for 64x32 that is 2047*3 = 6141. It only
        // shows the expected colour if every pixel takes exactly three bytes with no row padding.
        expectNear(rgb + ((size_t)w * h - 1) * 3, c.r, c.g, c.b, 4);
        // The caller owns the buffer and releases it with free, so the loader must return memory
        // from the malloc family.
        free(rgb);
    }
}

TEST(JpegPixels, TruncatedFileStillDecodesAtFullSize) {
    // The recorder collects reported errors for as long as it lives; a file that ends early must
    // load without adding any.
    MessageRecorder recorder;
    int w = 0, h = 0;
    uint8_t* rgb = loadJpegPixels(fixture("truncated_640x480.jpg").c_str(), &w, &h, 65536);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(recorder.errors.empty());
    expectNear(rgb, 40, 90, 200, 4);  // the part that arrived
    free(rgb);
}

// Three files fail while decoding and one path fails while opening, because it is a folder; each
// must give exactly one message that names the path.
TEST(JpegPixels, UndecodableFilesAreFatalErrorsNamingTheFile) {
    TempDir dir;
    // The zero-byte file is written at run time into the temporary folder, and that folder's own
    // path is the fourth case.
    writeFile(dir.file("empty.jpg"), "");
    MessageRecorder recorder;
    struct Case {
        std::string path, reason;
    } cases[] = {
        {fixture("text.jpg"), "Not a JPEG file"},
        {fixture("zero_width.jpg"), "Empty JPEG image"},
        {dir.file("empty.jpg"), "Empty input file"},
        {dir.path, ""},
    };
    for (const Case& c : cases) {
        recorder.errors.clear();
        // Width and height start at -7 so the test can see that a failed load leaves the outputs
        // untouched.
        int w = -7, h = -7;
        EXPECT_EQ(loadJpegPixels(c.path.c_str(), &w, &h, 65536), nullptr);
        EXPECT_EQ(w, -7);
        ASSERT_EQ(recorder.errors.size(), 1u) << c.path;
        // An empty reason marks the folder case. It fails on opening, so its message ends in its
        // own suffix instead of the decoding prefix and libjpeg's reason.
        std::string start = c.reason.empty() ? "error opening file: " + c.path + " (a folder, not a file)"
                                             : "error decoding JPEG file " + c.path + ": ";
        // rfind(start, 0) only looks for a match at position 0, so it returns 0 exactly when the
        // message begins with start.
        EXPECT_EQ(recorder.errors[0].rfind(start, 0), 0u) << recorder.errors[0];
        // For the folder case the reason is empty and find returns 0, so this check always holds
        // there.
        EXPECT_NE(recorder.errors[0].find(c.reason), std::string::npos) << recorder.errors[0];
    }
    recorder.errors.clear();
    // Null width and height pointers are accepted for a path that cannot be opened. The message
    // for a missing file is the prefix and the path with nothing after them.
    EXPECT_EQ(loadJpegPixels(dir.file("missing.jpg").c_str(), nullptr, nullptr, 65536), nullptr);
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"error opening file: " + dir.file("missing.jpg")});
}

// A few hundred bytes can declare gigabytes of picture: such files are refused from their
// header, before libjpeg or we allocate anything for the picture.
TEST(JpegPixels, PicturesThatCannotBecomeATextureAreRefusedFromTheHeader) {
    MessageRecorder recorder;
    // The sizes in the messages come from the power-of-two canvas at four bytes a texel. For
    // 16384x16384 that is 16384*16384*4 bytes = 1024 MiB. For 65500x65500 the canvas is 65536 a
    // side, so 65536*65536*4 bytes = 16384 MiB. Both exceed the 128 MiB budget even though the
    // first passes its side limit.
    struct Case {
        const char* file;
        int maxSide;
        std::string reason;  // empty: loads
    } cases[] = {
        {"declares_16384x16384.jpg", 16384,
         "image %s is 16384x16384 pixels: too large to load (its texture would take 1024 MiB, at most 128 MiB)"},
        {"declares_65500x65500.jpg", 65536,
         "image %s is 65500x65500 pixels: too large to load (its texture would take 16384 MiB, at most 128 MiB)"},
        {"declares_40000x8.jpg", 16384,
         "image %s is 40000x8 pixels: larger than a texture can be here (at most 16384 pixels a side)"},
        // The side that counts is the power-of-two canvas's: 640 needs 1024.
        {"colour_640x480.jpg", 512,
         "image %s is 640x480 pixels: larger than a texture can be here (at most 512 pixels a side)"},
        {"colour_640x480.jpg", 1024, ""},
        // Within the budget, but progressive: libjpeg would keep 256 MiB of coefficients.
        {"progressive_cmyk_8192x4096.jpg", 65536,
         "error decoding JPEG file %s: it needs more than 256 MiB of memory to decode"},
    };
    for (const Case& c : cases) {
        std::string path = fixture(c.file);
        SCOPED_TRACE(path);
        recorder.errors.clear();
        int w = -7, h = -7;
        uint8_t* rgb = loadJpegPixels(path.c_str(), &w, &h, c.maxSide);
        free(rgb);
        if (c.reason.empty()) {
            EXPECT_NE(rgb, nullptr);
            EXPECT_TRUE(recorder.errors.empty());
            continue;
        }
        EXPECT_EQ(rgb, nullptr);
        EXPECT_EQ(w, -7);
        char message[512];
        // Each reason holds a %s where the fixture path goes; snprintf fills it in so the whole
        // message can be compared exactly.
        snprintf(message, sizeof message, c.reason.c_str(), path.c_str());
        EXPECT_EQ(recorder.errors, std::vector<std::string>{message});
    }
}

// Level 0 of the bound texture.
static std::vector<uint8_t> levelZero(int w, int h) {
    // w and h must match level 0 of the bound texture, since glGetTexImage writes the whole level
    // as four bytes per texel into this vector.
    std::vector<uint8_t> px((size_t)w * h * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Each side is rounded up to the next power of two, giving a 1024x512 canvas. scaleX and scaleY
// become the share of the canvas the image fills: 640/1024 = 0.625 and 480/512 = 0.9375.
TEST(JpegTexture, SixFortyByFourEightyOnAWhiteCanvas) {
    renderTestContext();
    // progressStep is only seen to advance while loadingDone is 0; exactly one step is expected
    // per texture.
    loadingDone = 0;
    int step = progressStep;
    Texture* t = createJpegTexture(fixture("colour_640x480.jpg").c_str(), 1, 1, 1, 0);
    loadingDone = 1;
    EXPECT_EQ(progressStep, step + 1);
    EXPECT_EQ(t->width, 1024);
    EXPECT_EQ(t->height, 512);
    EXPECT_FLOAT_EQ(t->scaleX, 640.0f / 1024);
    EXPECT_FLOAT_EQ(t->scaleY, 480.0f / 512);
    EXPECT_FLOAT_EQ(t->scaleZ, 1.0f);
    EXPECT_EQ(t->flags, 0u);
    glBindTexture(GL_TEXTURE_2D, t->glName);
    std::vector<uint8_t> px = levelZero(1024, 512);
    auto at = [&](int x, int y) { return &px[((size_t)y * 1024 + x) * 4]; };
    expectNear(at(0, 0), 40, 90, 200, 4);
    expectNear(at(639, 479), 40, 90, 200, 4);
    // Texels to the right of column 639 and below row 479 are padding, so they must be opaque
    // white exactly, with no tolerance.
    expectNear(at(640, 0), 255, 255, 255, 0);
    expectNear(at(0, 480), 255, 255, 255, 0);
    expectNear(at(1023, 511), 255, 255, 255, 0);
    // Alpha is 255 on every texel, image and padding alike; the streamed value is the texel index
    // of the first failure.
    for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255) << i / 4;
    // GLU built the whole chain down to 1x1
    GLint w = 0;
    // A 1024-wide chain is 1024 >> 10 = 1 texel wide at level 10, so a width of 1 there shows
    // every level exists.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 10, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1);

    // Sampled through bindTexture, coordinates 0..1 cover the image only.
    RenderTarget* target = createRenderTarget(16, 16, RF_NO_MIPMAP);
    pushRenderTarget(target);
    resetRenderState(&clearOnlyColor);
    beginScreenSpace(0);
    bindTexture(t, RF_CLAMP | RF_NEAREST);
    drawScreenQuad();
    // Pixel (15,15) is the far corner of the 16x16 target. It must show the image colour, not
    // white padding, which only happens if the sampled coordinates stay within the 640x480 part of
    // the canvas.
    std::array<int, 4> corner = readPixel(15, 15);
    EXPECT_NEAR(corner[0], 40, 4);
    EXPECT_NEAR(corner[2], 200, 4);
    popRenderTarget();
    // The texture matrix is put back to identity by hand, and modelview is left selected, so later
    // tests start from a known state.
    resetTextureUnits();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    resetRenderState(nullptr);
}

TEST(JpegTexture, ASideAboveTheDriversLimitIsRefused) {
    renderTestContext();
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // The 40000-pixel side needs a 65536 canvas, so only a driver limit below that makes this
    // image too large.
    if (maxSide >= 65536) GTEST_SKIP() << "this driver takes textures of 65536 texels a side";
    MessageRecorder recorder;
    std::string path = fixture("declares_40000x8.jpg");
    Texture* t = createJpegTexture(path.c_str(), 1, 1, 1, 0);
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"image " + path + " is 40000x8 pixels: larger than a texture "
                                                        "can be here (at most " + std::to_string(maxSide) +
                                                        " pixels a side)"});
    // A refused image still yields a Texture object, but its glName is 0.
    EXPECT_EQ(t->glName, 0u);
}

TEST(JpegTexture, PowerOfTwoSidesFlagsAndOnePixelImages) {
    renderTestContext();
    // This image fills its canvas exactly, so the scales passed in come back unchanged. An
    // all-ones flags word is cut down to RF_CREATION_MASK.
    Texture* exact = createJpegTexture(fixture("colour_64x32.jpg").c_str(), 2, 3, 4, 0xFFFFFFFFu);
    EXPECT_EQ(exact->width, 64);
    EXPECT_EQ(exact->height, 32);
    EXPECT_FLOAT_EQ(exact->scaleX, 2);
    EXPECT_FLOAT_EQ(exact->scaleY, 3);
    EXPECT_FLOAT_EQ(exact->scaleZ, 4);
    EXPECT_EQ(exact->flags, (uint32_t)RF_CREATION_MASK);
    glBindTexture(GL_TEXTURE_2D, exact->glName);
    GLint w = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 0);  // 0x20: level 0 only

    // A side of 1 is a power of two already: a 1x1 canvas, not a rejection.
    Texture* one = createJpegTexture(fixture("colour_1x1.jpg").c_str(), 1, 1, 1, 0);
    EXPECT_EQ(one->width, 1);
    EXPECT_EQ(one->height, 1);
    EXPECT_FLOAT_EQ(one->scaleX, 1);
    glBindTexture(GL_TEXTURE_2D, one->glName);
    expectNear(levelZero(1, 1).data(), 10, 220, 30, 4);

    MessageRecorder recorder;
    // A null path yields exactly one fixed message.
    createJpegTexture(nullptr, 1, 1, 1, 0);
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"stoopid"});
    recorder.errors.clear();
    // A file that is not a JPEG gives one error and a Texture whose glName is 0, not a null
    // pointer.
    Texture* broken = createJpegTexture(fixture("text.jpg").c_str(), 1, 1, 1, 0);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_NE(broken, nullptr);
    EXPECT_EQ(broken->glName, 0u);
}
