// Capture mode without GL: the BMP header and the 40 ms capture clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/audio.h"
#include "shell/shell.h"

static uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
static uint16_t u16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

TEST(BmpHeader, FieldsForPaddedAndUnpaddedWidths) {
    struct Case {
        int width, height;
        uint32_t imageSize;
    } cases[] = {
        {800, 600, 1440000},   // 2400-byte rows need no padding
        {3, 2, 24},            // 9 bytes of pixels padded to 12 per row
        {1366, 768, 4100 * 768},  // 4098 bytes of pixels padded to 4100
        {1, 1, 4},
    };
    for (const Case& c : cases) {
        unsigned char h[54];
        bmpHeader(h, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        EXPECT_EQ(u32(h + 2), 54 + c.imageSize);
        EXPECT_EQ(u32(h + 6), 0u);  // both reserved fields
        EXPECT_EQ(u32(h + 10), 54u);
        EXPECT_EQ(u32(h + 14), 40u);
        EXPECT_EQ(u32(h + 18), (uint32_t)c.width);
        EXPECT_EQ(u32(h + 22), (uint32_t)c.height);
        EXPECT_EQ(u16(h + 26), 1);
        EXPECT_EQ(u16(h + 28), 24);
        EXPECT_EQ(u32(h + 30), 0u);
        EXPECT_EQ(u32(h + 34), c.imageSize);
        for (int off = 38; off < 54; off += 4) EXPECT_EQ(u32(h + off), 0u) << "offset " << off;
    }
}

TEST(BmpHeader, EightHundredBySixHundredFileSize) {
    unsigned char h[54];
    bmpHeader(h, 800, 600);
    EXPECT_EQ(u32(h + 2), 1440054u);
}

TEST(CaptureClock, FortyMillisecondsPerFrame) {
    float savedTempo = tempoBpm;
    tempoBpm = 118.0f;
    struct Case {
        int frame;
        float patterns;
    } cases[] = {
        {0, 0.0f},
        {25, (float)(1000 / 60000.0 * 118 / 16)},  // the 26th file: music time 1.000 s
        {100, 0.49166667f},
    };
    for (const Case& c : cases) {
        captureFrame = c.frame;
        float t = captureStep();
        EXPECT_FLOAT_EQ(t, c.patterns) << "frame " << c.frame;
        EXPECT_EQ(captureFrame, c.frame + 1);
    }
    // Without a soundtrack there is nothing left to capture: the show ends.
    EXPECT_GT(quitRequested.load(), 0);
    quitRequested = 0;
    captureFrame = 0;
    tempoBpm = savedTempo;
}
