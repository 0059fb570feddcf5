// Capture mode without GL: the BMP header, the capture clock and what its variables accept.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/audio.h"
#include "shell/shell.h"
#include "veldtest.h"

// Reads a little-endian 32-bit value; the top byte is widened to uint32_t before its shift by 24
// so that a byte of 0x80 or more does not overflow a signed int.
static uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
static uint16_t u16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Rows of 24-bit pixels are padded to a multiple of 4 bytes: width 3 gives 9 bytes, padded to 12,
// times 2 rows makes 24; width 1366 gives 4098 bytes, padded to 4100.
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
        // 54 bytes: the 14-byte file header followed by the 40-byte info header.
        unsigned char h[54];
        bmpHeader(h, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        // The file size field counts the header as well as the padded pixel rows.
        EXPECT_EQ(u32(h + 2), 54 + c.imageSize);
        EXPECT_EQ(u32(h + 6), 0u);  // both reserved fields
        EXPECT_EQ(u32(h + 10), 54u);
        EXPECT_EQ(u32(h + 14), 40u);
        EXPECT_EQ(u32(h + 18), (uint32_t)c.width);
        EXPECT_EQ(u32(h + 22), (uint32_t)c.height);
        // One colour plane, 24 bits per pixel, compression 0 (uncompressed), then the padded image
        // size.
        EXPECT_EQ(u16(h + 26), 1);
        EXPECT_EQ(u16(h + 28), 24);
        EXPECT_EQ(u32(h + 30), 0u);
        EXPECT_EQ(u32(h + 34), c.imageSize);
        // Offsets 38 to 53 hold the two resolutions and the two colour counts, all expected to be
        // zero.
        for (int off = 38; off < 54; off += 4) EXPECT_EQ(u32(h + off), 0u) << "offset " << off;
    }
}

// 800 x 600 x 3 = 1440000 bytes of pixels, plus the 54-byte header.
TEST(BmpHeader, EightHundredBySixHundredFileSize) {
    unsigned char h[54];
    bmpHeader(h, 800, 600);
    EXPECT_EQ(u32(h + 2), 1440054u);
}

// captureStep is expected to return the pattern time of captureFrame at the set rate and advance
// the frame by one; tempoBpm is a global, so it is saved here and restored at the end.
TEST(CaptureClock, FrameTimesAtEachRate) {
    float savedTempo = tempoBpm;
    tempoBpm = SOUNDTRACK_BPM;
    struct Case {
        int fps, frame;
        float patterns;
    } cases[] = {
        {25, 0, 0.0f},
        {25, 25, (float)(1000 / 60000.0 * SOUNDTRACK_BPM / 16)},  // the 26th file: music time 1.000 s
        {25, 100, 0.49166667f},
        {60, 3, millisToPatterns(50)},
        {30, 1, millisToPatterns(33)},  // 33.3 ms, rounded down
    };
    for (const Case& c : cases) {
        // The fields are fps, first and last frame; {25, 0, -1} is the state readCaptureSettings
        // gives when nothing is set.
        captureSettings = CaptureSettings{c.fps, 0, -1};
        captureFrame = c.frame;
        float t = captureStep();
        EXPECT_FLOAT_EQ(t, c.patterns) << c.fps << " fps, frame " << c.frame;
        EXPECT_EQ(captureFrame, c.frame + 1);
    }
    // Without a soundtrack there is nothing left to capture: the show ends.
    EXPECT_GT(quitRequested.load(), 0);
    // Reset the globals this test changed so that later tests start from the defaults.
    quitRequested = 0;
    captureFrame = 0;
    captureSettings = CaptureSettings{25, 0, -1};
    tempoBpm = savedTempo;
}

// At every rate, whole seconds must land exactly, and each frame step must be the floor or the
// ceiling of 1000/fps: at 30 fps, 33 or 34 ms, never 32 or 35.
TEST(CaptureClock, NoDriftOverAnHour) {
    for (int fps : {24, 25, 30, 50, 60, 144, 1000}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        // Every whole second lands on its millisecond, and no step is off by more than the rounding.
        for (int s = 0; s <= 3600; s++) ASSERT_EQ(frameMillis(fps * s, fps), 1000 * s) << s << " s";
        int shortest = 1000 / fps, longest = (1000 + fps - 1) / fps;
        for (int n = 1; n <= 3600 * fps; n++) {
            int step = frameMillis(n, fps) - frameMillis(n - 1, fps);
            ASSERT_TRUE(step == shortest || step == longest) << "frame " << n << ": " << step << " ms";
        }
    }
}

// A frame is counted only if its time lies before the end: at 25 fps frame 76 is at 3040 ms, so a
// 3050 ms track has 77 frames and a 3040 ms one has 76.
TEST(CaptureClock, FramesOfASoundtrack) {
    struct Case {
        int lengthMs, fps, frames;
    } cases[] = {
        {3050, 25, 77},  // frame 76 shows 3.040 s
        {3040, 25, 76},  // 3.040 s is the end: no frame there
        {1000, 30, 30},  {1001, 30, 31}, {1, 60, 1}, {0, 25, 0},
        {349840, 25, 8746}, {349840, 60, 20991},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captureFrameCount(c.lengthMs, c.fps), c.frames) << c.lengthMs << " ms at " << c.fps << " fps";
}

TEST(CaptureSettings, WhatVeldFramesAndVeldFpsAccept) {
    struct Case {
        const char *fps, *frames;
        CaptureSettings expected;
        const char* error;  // the start of the message; null: accepted
    } cases[] = {
        {nullptr, nullptr, {25, 0, -1}, nullptr},
        {"", "", {25, 0, -1}, nullptr},  // empty is unset, as it must be on Windows
        {"60", "0-0", {60, 0, 0}, nullptr},
        {"30", "250-499", {30, 250, 499}, nullptr},
        {"1000", "7-2147483647", {1000, 7, 2147483647}, nullptr},
        {"0", nullptr, {}, "VELD_FPS: \"0\" is not a frame rate. Accepted: a whole number of frames per second of music from 1 to 1000"},
        {"1001", nullptr, {}, "VELD_FPS: \"1001\" is not"},
        {"29.97", nullptr, {}, "VELD_FPS: \"29.97\" is not"},
        {"-25", nullptr, {}, "VELD_FPS: \"-25\" is not"},
        {"25fps", nullptr, {}, "VELD_FPS: \"25fps\" is not"},
        {"99999999999", nullptr, {}, "VELD_FPS: \"99999999999\" is not"},
        {nullptr, "12", {}, "VELD_FRAMES: \"12\" is not a range of frames. Accepted: FIRST-LAST, two frame numbers"},
        {nullptr, "1-", {}, "VELD_FRAMES: \"1-\" is not a range"},
        {nullptr, "-5", {}, "VELD_FRAMES: \"-5\" is not a range"},
        {nullptr, "1 - 5", {}, "VELD_FRAMES: \"1 - 5\" is not a range"},
        {nullptr, "1-5x", {}, "VELD_FRAMES: \"1-5x\" is not a range"},
        {nullptr, "0-4294967296", {}, "VELD_FRAMES: \"0-4294967296\" is not a range"},
        {nullptr, "5-3", {}, "VELD_FRAMES: \"5-3\" holds no frames: FIRST must not be above LAST"},
    };
    // The recorder collects error messages; they are cleared before each case so that only that
    // case's messages are checked.
    MessageRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "VELD_FPS=" << (c.fps ? c.fps : "(unset)")
                                        << " VELD_FRAMES=" << (c.frames ? c.frames : "(unset)"));
        // Variables are unset, not left over, so each case sees only its own settings.
        if (c.fps) setEnv("VELD_FPS", c.fps);
        else unsetEnv("VELD_FPS");
        if (c.frames) setEnv("VELD_FRAMES", c.frames);
        else unsetEnv("VELD_FRAMES");
        recorder.errors.clear();
        readCaptureSettings();
        if (c.error) {
            ASSERT_EQ(recorder.errors.size(), 1u);
            // rfind at position 0 succeeds only when the message starts with the expected text, so
            // the cases need only give a prefix.
            EXPECT_EQ(recorder.errors[0].rfind(c.error, 0), 0u) << recorder.errors[0];
        } else {
            EXPECT_TRUE(recorder.errors.empty()) << recorder.last();
            EXPECT_EQ(captureSettings.fps, c.expected.fps);
            EXPECT_EQ(captureSettings.first, c.expected.first);
            EXPECT_EQ(captureSettings.last, c.expected.last);
        }
    }
    // Leave the environment and the global settings as the other tests expect them.
    unsetEnv("VELD_FPS");
    unsetEnv("VELD_FRAMES");
    captureSettings = CaptureSettings{25, 0, -1};
}
