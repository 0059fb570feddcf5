// The mipmap filter on the CPU: kernel weights and whole levels against known values.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "texture/texture.h"

// Runs computeMipmapKernel first because the test reads mipmapKernel directly; it checks the first
// eight taps against the table, that tap k mirrors tap 15 - k, and that all taps sum to 1.
TEST(MipmapKernel, WeightsAreSymmetricNormalisedAndMatchTheTable) {
    computeMipmapKernel();
    const double expected[8] = {-0.000391, 0.000587, 0.012856, 0.004049,
                                -0.052123, -0.041122, 0.163414, 0.412730};
    double sum = 0;
    for (int k = 0; k < 8; k++) {
        EXPECT_NEAR(mipmapKernel[k], expected[k], 0.0000006) << k;
        EXPECT_EQ(mipmapKernel[k], mipmapKernel[15 - k]) << k;
    }
    for (float w : mipmapKernel) sum += w;
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

// Runs the filter on a solid white w x h image and returns every level after level 0.
static std::vector<std::vector<uint8_t>> whiteChain(int w, int h, std::vector<std::pair<int, int>>* sizes) {
    computeMipmapKernel();
    std::vector<uint8_t> pixels((size_t)w * h * 4, 255);
    // Scratch buffers are sized for level 0 and reused for every smaller level; acc has 16 extra
    // columns and rows, matching the 17 * 17 and 48 * 17 buffers below.
    std::vector<float> plane((size_t)w * h), acc((size_t)(w + 16) * (h + 16));
    std::vector<std::vector<uint8_t>> levels;
    // filterMipmapLevel halves w and h in place and writes the new level over the front of pixels,
    // so each pass copies only the first w * h * 4 bytes; the loop ends once the image reaches 1 x
    // 1.
    do {
        filterMipmapLevel(&w, &h, pixels.data(), plane.data(), acc.data());
        levels.emplace_back(pixels.begin(), pixels.begin() + (size_t)w * h * 4);
        sizes->push_back({w, h});
    } while (w > 1 || h > 1);
    return levels;
}

static std::vector<uint8_t> texel(const std::vector<uint8_t>& level, int w, int x, int y) {
    // Texels are RGBA, 4 bytes each, stored row by row.
    return std::vector<uint8_t>(level.begin() + (y * w + x) * 4, level.begin() + (y * w + x) * 4 + 4);
}

TEST(MipmapFilter, FourByFourWhite) {
    std::vector<std::pair<int, int>> sizes;
    auto levels = whiteChain(4, 4, &sizes);
    // 4 x 4 gives 2 x 2 and then 1 x 1, so two levels after level 0.
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(2, 2));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(texel(levels[0], 2, i % 2, i / 2), (std::vector<uint8_t>{242, 242, 242, 229}));
    EXPECT_EQ(texel(levels[1], 1, 0, 0), (std::vector<uint8_t>{200, 200, 200, 156}));
}

TEST(MipmapFilter, EightByEightWhiteCornersBordersAndClampedCentre) {
    std::vector<std::pair<int, int>> sizes;
    auto levels = whiteChain(8, 8, &sizes);
    ASSERT_EQ(sizes[0], std::make_pair(4, 4));
    const std::vector<uint8_t> corner{233, 233, 233, 213}, border{247, 247, 247, 238},
        centre{255, 255, 255, 255};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            // Counts the image edges a texel touches: 0 for the clamped centre, 1 for a border
            // texel, 2 for a corner.
            int edges = (x == 0 || x == 3) + (y == 0 || y == 3);
            const auto& want = edges == 2 ? corner : edges == 1 ? border : centre;
            EXPECT_EQ(texel(levels[0], 4, x, y), want) << x << "," << y;
        }
}

TEST(MipmapFilter, FourByOneRunsOnlyTheHorizontalPass) {
    std::vector<std::pair<int, int>> sizes;
    auto levels = whiteChain(4, 1, &sizes);
    // A height of 1 stays 1 while the width halves: 4 x 1, then 2 x 1, then 1 x 1.
    ASSERT_EQ(sizes, (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}}));
    EXPECT_EQ(texel(levels[0], 2, 0, 0), (std::vector<uint8_t>{249, 249, 249, 242}));
    EXPECT_EQ(texel(levels[0], 2, 1, 0), (std::vector<uint8_t>{249, 249, 249, 242}));
    EXPECT_EQ(texel(levels[1], 1, 0, 0), (std::vector<uint8_t>{227, 227, 227, 200}));
}

TEST(MipmapFilter, OneByOneKeepsItsBytesAndNegativeLobesGiveZero) {
    computeMipmapKernel();
    // A single texel passes through unfiltered whatever its value.
    for (int v : {0, 1, 77, 128, 254, 255}) {
        uint8_t px[4] = {(uint8_t)v, (uint8_t)v, (uint8_t)v, (uint8_t)v};
        float plane[1], acc[17 * 17];
        int w = 1, h = 1;
        // Filtering a 1 x 1 texel returns at once with the size unchanged and the bytes untouched.
        filterMipmapLevel(&w, &h, px, plane, acc);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, 1);
        for (uint8_t b : px) EXPECT_EQ(b, v);
    }
    // A bright texel beside a dark one: the negative lobe pulls the far output below zero.
    std::vector<uint8_t> px(32 * 4, 0);
    for (int c = 0; c < 4; c++) px[16 * 4 + c] = 255;
    std::vector<float> plane(32), acc(48 * 17);
    int w = 32, h = 1;
    filterMipmapLevel(&w, &h, px.data(), plane.data(), acc.data());
    EXPECT_EQ(w, 16);
    // Output i weighs input 16 with tap 2i - 8: taps 0 and 4 are negative, 2 is positive.
    for (int c = 0; c < 4; c++) {
        // Worked example: output 4 gets tap 0, -0.000391 * 255 ≈ -0.1, which becomes 0; output 5
        // gets tap 2, 0.012856 * 255 ≈ 3.3, so it stays above zero.
        EXPECT_EQ(px[4 * 4 + c], 0) << c;
        EXPECT_GT(px[5 * 4 + c], 0) << c;
        EXPECT_EQ(px[6 * 4 + c], 0) << c;
    }
}
