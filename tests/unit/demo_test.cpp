// The scene's signals, camera choice, clouds, boxes and point field without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "demo/demo.h"

TEST(SceneSignals, TableOfTimes) {
    struct Case {
        float t;
        int camera, cutIndex;
        float kick, beatPulseOrNan;
    };
    // NaN marks times where the pulse is only required to be at least 1, not an exact value.
    const float any = NAN;
    const Case cases[] = {
        {0.0f, ORBIT_CAMERA, 0, 0, 1},     {1.9f, ORBIT_CAMERA, 3, 0, 1},
        {1.97f, ORBIT_CAMERA, 3, 0, any},  {17.5f, JUMP_CAMERA, 70, 0, any},
        {30.7f, ORBIT_CAMERA, 122, 0, any}, {30.8f, AXIS_CAMERA, 123, 0, any},
        {24.1f, ORBIT_CAMERA, 96, 0.192f, any}, {24.3f, ORBIT_CAMERA, 97, 0, any},
        {41.5f, ORBIT_CAMERA, 41, 0, 1},   {43.0f, ORBIT_CAMERA, 43, 0, 1},
        {12.0f, PATH_CAMERA, 48, 0, any},  {26.0f, ORBIT_CAMERA, 26, 0, 1},
    };
    for (const Case& c : cases) {
        // Both band arguments are 0 here, which leaves bandSize2 at 1 as checked below. The camera
        // comes from selectCamera, which takes only the time.
        SceneSignals s = sceneSignals(c.t, 0, 0);
        EXPECT_EQ(selectCamera(c.t), c.camera) << c.t;
        EXPECT_EQ(s.cutIndex, c.cutIndex) << c.t;
        EXPECT_NEAR(s.kick, c.kick, 1e-5) << c.t;
        // isnan is needed because NaN never compares equal, so a plain equality test could not
        // tell the two kinds of case apart.
        if (!std::isnan(c.beatPulseOrNan)) EXPECT_EQ(s.beatPulse, c.beatPulseOrNan) << c.t;
        else EXPECT_GE(s.beatPulse, 1.0f) << c.t;
        EXPECT_EQ(s.bandSize2, 1.0f);
    }
    // On the beat the pulse flashes to 1.5; half a beat later it is back at 1.
    EXPECT_NEAR(sceneSignals(2.0f, 0, 0).beatPulse, 1.5f, 1e-3);
    EXPECT_NEAR(sceneSignals(2.0f + 1.0f / 32, 0, 0).beatPulse, 1.0f, 1e-3);
    EXPECT_EQ(sceneSignals(0.0f, 0, 0).fadeIn, 0.0f);
    EXPECT_EQ(sceneSignals(15.0f, 0, 0).morph, 1.0f);
    EXPECT_NEAR(sceneSignals(9.75f, 0, 0).morph, 0.854f, 1e-3);
    EXPECT_NEAR(sceneSignals(20.0f, 0, 0).morph, 0.75f, 0.01);
    EXPECT_EQ(sceneSignals(40.0f, 0, 0).morph, 0.0f);
    // With the time fixed at 5, a second argument of 9 gives a bandSize2 of 2, while -3 keeps it
    // at 1. A third argument of 100 with the second at 0 gives a bandSize3 of 2.
    EXPECT_EQ(sceneSignals(5, 9, 100).bandSize2, 2.0f);
    EXPECT_EQ(sceneSignals(5, -3, 100).bandSize2, 1.0f);
    EXPECT_EQ(sceneSignals(5, 0, 100).bandSize3, 2.0f);
}

TEST(Clouds, GrowFromTheOriginAndRepeatExactly) {
    initPointClouds();
    evaluateCloud(&cloudA, 0.0f);
    // At parameter 0 every point has x and z of 0. The y coordinate is not checked.
    for (int i = 0; i < CLOUD_POINTS; i++) {
        ASSERT_EQ(cloudPoints[i].x, 0.0f);
        ASSERT_EQ(cloudPoints[i].z, 0.0f);
    }
    evaluateCloud(&cloudA, 8.0f);
    auto len = [](Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    // Point 0 is scaled by easeCos(0) = 0, so it stays at the origin. Point 8191 is scaled by
    // nearly 1.
    EXPECT_EQ(len(cloudPoints[0]), 0.0f);
    EXPECT_GT(len(cloudPoints[8191]), 0.0f);
    // Static keeps the 8192-point copy off the stack.
    static Vec3 first[CLOUD_POINTS];
    memcpy(first, cloudPoints, sizeof first);
    // Saving randomSeed lets the test show that the repeat evaluation draws no random numbers.
    uint32_t seed = randomSeed;
    evaluateCloud(&cloudA, 8.0f);
    EXPECT_EQ(memcmp(first, cloudPoints, sizeof first), 0);
    EXPECT_EQ(randomSeed, seed);  // tables are filled once; later evaluations draw nothing
    // Point i at x = 8 is scaled by easeCos(i/8192): half way at 4096.
    EXPECT_NEAR(easeCos(4096 / 8192.0f), 0.5f, 1e-5);
}

TEST(Clouds, TablesComeFromTheCloudSeed) {
    // B and C share their seed, so their random and index tables are the same numbers.
    initPointClouds();
    evaluateCloud(&cloudB, 1.0f);
    evaluateCloud(&cloudC, 1.0f);
    EXPECT_EQ(memcmp(cloudB.randomTable, cloudC.randomTable, sizeof cloudB.randomTable), 0);
    EXPECT_EQ(memcmp(cloudB.indexTable, cloudC.indexTable, sizeof cloudB.indexTable), 0);
    // The select tables differ at index 7 (1 against 3), even though the random and index tables
    // are equal.
    EXPECT_EQ(cloudC.selectTable[7], 1);
    EXPECT_EQ(cloudB.selectTable[7], 3);
    // cloudPoints holds the output of the last evaluation, which is cloud C.
    for (int i = 0; i < CLOUD_POINTS; i++) ASSERT_TRUE(std::isfinite(cloudPoints[i].x + cloudPoints[i].y + cloudPoints[i].z));
}

TEST(Boxes, ZeroAndAxisDirectionsCollapse) {
    static float v[72 * 2], n[72 * 2], tc[72 * 2];
    static int idx[48];
    Vec3 p[2] = {{1, 2, 3}, {0, 0, 0}};
    Vec3 d[2] = {{0, 0, 0}, {1, 0, 0}};
    // Two boxes of 24 vertices each: one at (1,2,3) with a zero direction, and one at the origin
    // pointing along x. Together they fill 48 indices and 3 floats per vertex in each array.
    fillBoxBatch(p, d, 2, 0.5f, 2.0f, 0.25f, 0, v, n, tc, idx);
    for (int k = 0; k < 24; k++) {  // zero direction: every vertex is P
        EXPECT_EQ(v[3 * k], 1.0f);
        EXPECT_EQ(v[3 * k + 1], 2.0f);
        EXPECT_EQ(v[3 * k + 2], 3.0f);
    }
    for (int k = 24; k < 48; k++) {  // along x: a line from P to P + 2b·D
        // With b = 2.0 and D = (1,0,0), the far end P + 2b·D lies at x = 4.
        EXPECT_TRUE(v[3 * k] == 0.0f || v[3 * k] == 4.0f);
        EXPECT_EQ(v[3 * k + 1], 0.0f);
        EXPECT_EQ(v[3 * k + 2], 0.0f);
    }
    // Indices run straight through the batch, so the second box's last index is 47.
    EXPECT_EQ(idx[47], 47);
    EXPECT_EQ(tc[3 * 2], 1.0f);  // vertex 2: (1, 1, 0)
    EXPECT_EQ(tc[3 * 2 + 1], 1.0f);
}

TEST(Boxes, UnitBoxFacesPointOutwards) {
    static float v[72], n[72], tc[72];
    static int idx[24];
    Vec3 p = {0, 0, 0}, d = {0, 0, 1};
    // P at the origin with D along z puts the box centre at (0,0,1).
    fillBoxBatch(&p, &d, 1, 1, 1, 1, 1, v, n, tc, idx);
    for (int f = 0; f < 6; f++) {
        // The face centre lies on the side its normal points to, seen from the box centre (0,0,1).
        float cx = 0, cy = 0, cz = 0;
        // Each face holds 4 vertices of 3 floats, so face f starts at float 12f. The normal of the
        // face's first vertex stands for the whole face.
        for (int q = 0; q < 4; q++) cx += v[12 * f + 3 * q], cy += v[12 * f + 3 * q + 1], cz += v[12 * f + 3 * q + 2];
        // Subtracting 1 from z measures the face centre from the box centre rather than from the
        // origin.
        float dot = (cx / 4) * n[12 * f] + (cy / 4) * n[12 * f + 1] + (cz / 4 - 1) * n[12 * f + 2];
        EXPECT_GT(dot, 0) << f;
    }
}

TEST(PointField, GalaxyCentreIsFiniteAndShellIsNormalised) {
    // Each entry is (i % 7)·0.1 − 0.3, which fills the table with known values from −0.3 to 0.3.
    for (int i = 0; i < 1024; i++) noiseTableB[i] = (i % 7) * 0.1f - 0.3f;
    Vec3 centre = galaxyPoint(0.0f, 0, 30.0f);
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
    EXPECT_EQ(centre.z, 0.0f);
    Vec3 next = galaxyPoint(1.0f / 8192, 1, 30.0f);
    // noiseTableB[1] is 0.1 − 0.3 = −0.2, so the expected z is 5·(−0.2)·8192 = −8192.
    EXPECT_FLOAT_EQ(next.z, 5.0f * noiseTableB[1] * 8192);
    Vec3 d = sphereDirection(1500, 12.0f);
    EXPECT_TRUE(std::isfinite(d.x));
    Vec3 r = ringDirection(3, 12.0f);
    EXPECT_EQ(r.x, 0.0f);
}

// Each shell sine takes its angle as a float, then turns it into turns: s(x) = sinTurns(float(x)·k).
TEST(PointField, ShellSinesRoundTheirAngleToFloatFirst) {
    // k is 1/(2π), which turns radians into turns.
    const double k = 0.15915494309189535;
    // The angle is rounded to float, multiplied by k in double, and rounded to float again before
    // sinTurns.
    auto s = [&](double x) { return sinTurns((float)((double)(float)x * k)); };
    int angleRoundingMatters = 0;
    for (float t : {9.5f, 12.0f, 21.99f}) {
        for (int i = 0; i < 8192; i += 37) {
            SCOPED_TRACE(testing::Message() << "t " << t << ", i " << i);
            double x = 0.81414 * t + 2.5341 * i;
            Vec3 ring = ringDirection(i, t), sphere = sphereDirection(i, t);
            ASSERT_EQ(ring.y, s(x));
            ASSERT_EQ(ring.z, s(0.90623 * t + 3.2818 * i));
            ASSERT_EQ(sphere.x, s(0.2729 * t + 4.2149 * i));
            // The sphere shares its y and z with the ring, and only x is computed separately.
            ASSERT_EQ(sphere.y, ring.y);
            ASSERT_EQ(sphere.z, ring.z);
            // Counts the points where skipping the first float rounding changes the sine, which
            // shows that the rounding order matters.
            if (sinTurns((float)(x * k)) != ring.y) angleRoundingMatters++;
        }
    }
    EXPECT_GT(angleRoundingMatters, 0);
}

TEST(Content, GlowChainSizes) {
    struct Case {
        int w, h;
        int last[2][2];  // levels 6 and 7
        int level1[2];
    };
    const Case cases[] = {{1024, 768, {{16, 12}, {8, 6}}, {512, 384}},
                          {640, 480, {{10, 7}, {5, 3}}, {320, 240}},
                          {1, 1, {{1, 1}, {1, 1}}, {1, 1}}};
    for (const Case& c : cases) {
        int sizes[8][2];
        // Level 0 is the full size, and each level halves with truncation. For 640×480, level 6 is
        // 640/64 = 10 by 480/64 = 7.5, truncated to 7. A 1×1 image stays 1×1 at every level.
        glowChainSizes(c.w, c.h, sizes);
        EXPECT_EQ(sizes[0][0], c.w);
        EXPECT_EQ(sizes[1][0], c.level1[0]);
        EXPECT_EQ(sizes[1][1], c.level1[1]);
        EXPECT_EQ(sizes[6][0], c.last[0][0]);
        EXPECT_EQ(sizes[6][1], c.last[0][1]);
        EXPECT_EQ(sizes[7][0], c.last[1][0]);
        EXPECT_EQ(sizes[7][1], c.last[1][1]);
    }
}
