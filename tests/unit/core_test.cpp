// The numbers that pin the core routines down.
#include <gtest/gtest.h>

#include <cmath>

#include "core/core.h"
#include "veldtest.h"

TEST(Random, SequenceFromStateZero) {
    randomSeed = 0;
    const int expected[] = {0, 0, 3628, 25004};
    const uint32_t states[] = {1u, 69070u, 475628535u, 3277404108u};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(randomInt(), expected[k]);
        EXPECT_EQ(randomSeed, states[k]);
    }
}

TEST(Random, FloatAtTopStateIsAboveOne) {
    // The state after the step must be 4294967295: seed * 69069 + 1 == 0xFFFFFFFF.
    // 69069 is odd, so the step is invertible; find the predecessor by its inverse.
    uint32_t inverse = 1;
    for (int i = 0; i < 5; i++) inverse *= 2 - 69069u * inverse;  // Newton's iteration mod 2^32
    randomSeed = (0xFFFFFFFFu - 1u) * inverse;
    float f = randomFloat();
    EXPECT_EQ(randomSeed, 0xFFFFFFFFu);
    EXPECT_EQ(f, (float)(4294967295.0 * 2.3293911438173694e-10));
    EXPECT_FLOAT_EQ(f, 1.0004659f);
}

TEST(Scalar, EaseCos) {
    // The program's circle constant puts the midpoint a hair below 0.5.
    EXPECT_EQ(easeCos(0.5f), (float)(1.0 - (0.5 * cos(0.5 * VELD_PI) + 0.5)));
    EXPECT_NEAR(easeCos(0.5f), 0.5f, 3e-6);
    EXPECT_EQ(easeCos(-3.0f), 0.0f);
    EXPECT_EQ(easeCos(7.0f), 1.0f);
    EXPECT_EQ(easeCos(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(easeCos(1.0f), 1.0f);
}

TEST(Scalar, SinTurnsWrapsAndExtrapolatesBelowZero) {
    EXPECT_EQ(sinTurns(0.25f), 1.0f);
    EXPECT_EQ(sinTurns(1.25f), sinTurns(0.25f));
    EXPECT_EQ(sinTurns(0.0f), 0.0f);
    // Negative input: i truncates toward zero and f is negative, so the value extrapolates
    // along the first table step instead of interpolating the last one.
    float x = -0.5f / 2048;
    float step = (float)sin(1.0 / 2048 * VELD_PI * 2);
    EXPECT_FLOAT_EQ(sinTurns(x), -0.5f * step);
    EXPECT_NEAR(sinTurns(-0.25f), -1.0f, 1e-6);
}

TEST(Scalar, SinTurnsBlendsInDoubleAndRoundsOnce) {
    float table[2048];
    for (int k = 0; k < 2048; k++) table[k] = (float)sin(k * (1.0 / 2048) * VELD_PI * 2);
    int floatBlendDiffers = 0;
    for (int n = -3000; n < 3000; n++) {
        float x = n * 0.000737f + 0.0001f;
        float p = x * 2048;
        int i = (int)p;
        float f = p - (float)i;
        double a = table[i & 2047], b = table[(i + 1) & 2047];
        ASSERT_EQ(sinTurns(x), (float)((1.0 - f) * a + f * b)) << x;
        if ((float)((1.0f - f) * (float)a + f * (float)b) != sinTurns(x)) floatBlendDiffers++;
    }
    EXPECT_GT(floatBlendDiffers, 0);  // the sweep meets values a float blend gets wrong
}

TEST(Scalar, NextPowerOfTwo) {
    const int cases[][2] = {{1, 0}, {0, 0}, {-5, 0}, {2, 2}, {3, 4}, {1024, 1024},
                            {1025, 2048}, {65536, 65536}, {65537, 0}, {70000, 0}};
    for (auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(Vector, LerpAndTriangleNormal) {
    Vec3 a{1, 2, 3}, b{3, 6, 9};
    Vec3 r0 = vec3Lerp(&a, &b, 0), r1 = vec3Lerp(&a, &b, 1), r2 = vec3Lerp(&a, &b, 2);
    EXPECT_EQ(r0.y, 2);
    EXPECT_EQ(r1.z, 9);
    EXPECT_EQ(r2.x, 5);
    Vec3 p0{1, 0, 0}, p1{0, 1, 0}, p2{0, 0, 0}, n;
    triangleNormal(&p0, &p1, &p2, &n);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, 1);
    triangleNormal(&p1, &p0, &p2, &n);  // clockwise: faces away
    EXPECT_EQ(n.z, -1);
}

TEST(Scratch, AlignmentReleaseOrderAndErrors) {
    MessageRecorder rec;
    unsigned char* mark = (unsigned char*)tempmalloc(0);
    unsigned char* a = (unsigned char*)tempmalloc(10);
    unsigned char* b = (unsigned char*)tempmalloc(10);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ(b - a, 16);
    tmpfree(a);
    EXPECT_EQ(tempTop, a);
    tmpfree(a);  // twice in a row is accepted
    EXPECT_TRUE(rec.errors.empty());
    tmpfree(b);  // released with a already
    EXPECT_EQ(rec.last(), "tmpfree error");

    tmpfree(mark);
    size_t left = (size_t)(tempArena + TEMP_ARENA_SIZE - tempTop);
    void* all = tempmalloc(left);
    EXPECT_NE(all, nullptr);
    tmpfree(all);
    EXPECT_EQ(tempmalloc(left + 1), nullptr);
    EXPECT_EQ(rec.last(), "out of tempmalloc");
    EXPECT_EQ(tempTop, (unsigned char*)all);  // a failed request moves nothing
    tmpfree(nullptr);  // not an arena address: refused, the top stays inside the arena
    EXPECT_EQ(tempTop, (unsigned char*)all);
    tmpfree(mark);
}

// A folder or a named pipe named like a data file is refused before it is opened: a pipe
// would otherwise wait for a writer forever, a folder fail later with a misleading reason.
TEST(DataFiles, OnlyRegularFilesAreRead) {
    TempDir dir;
    makeDir(dir.file("folder.jpg"));
    struct Case {
        std::string path, kind;
    } cases[] = {
        {dir.file("folder.jpg"), "a folder, not a file"},
        {dir.file("pipe.mp3"), "a named pipe, not a file"},
    };
    if (!makeNamedPipe(cases[1].path)) {
        printf("[ SKIPPED  ] named pipe: this system has none\n");
        cases[1] = cases[0];
    }
    MessageRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        recorder.errors.clear();
        EXPECT_EQ(openFileForReading(c.path.c_str()), nullptr);
        EXPECT_EQ(readWholeFile(c.path.c_str()), nullptr);
        EXPECT_EQ(fileSize(c.path.c_str()), 0);
        std::string message = "error opening file: " + c.path + " (" + c.kind + ")";
        EXPECT_EQ(recorder.errors, std::vector<std::string>(3, message));
    }
}
