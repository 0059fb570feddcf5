// The shell's window set-up and screenshots on a real GL context (Mesa through SDL's off-screen
// driver on Linux; under wine the host's Mesa through opengl32), and the setup answer taken from
// VELD_SETUP. The SDL back end's own messages are tested in sdl2_events_test.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "audio/audio.h"
#include "platform/platform.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/shell.h"
#include "shell_fixture.h"
#include "veldtest.h"

TEST_F(ShellWindow, RecreationKeepsTheShowAndTheFinalWindowHasAlphaAndDepth) {
    PlatformWindow* first = openWindow(0, 16, "VELD", 0, 0, windowProc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(displaySettings.width, 640);
    EXPECT_EQ(displaySettings.height, 480);
    EXPECT_TRUE(hasExtension("GL_ARB_multitexture"));  // the first context is current

    ASSERT_TRUE(reopenWindowARB(0, 16, "VELD", 0, 0, windowProc, 0));
    WindowMessage m;
    while (platformPeekMessage(&m)) EXPECT_NE(m.type, WINDOW_QUIT);
    EXPECT_EQ(quitRequested.load(), 0);

    GLint alpha = 0, depth = 0, samples = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    EXPECT_EQ(alpha, 8);
    EXPECT_GE(depth, 16);
    EXPECT_EQ(samples, 0);
    MessageRecorder rec;
    checkAlphaBits();
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(ShellWindow, AntiAliasedFinalWindowHasFourSamples) {
    ASSERT_NE(openWindow(0, 16, "VELD", 0, 0, windowProc), nullptr);
    ASSERT_TRUE(reopenWindowARB(0, 16, "VELD (FSAA)", 0, 0, windowProc, 1));
    GLint buffers = 0, samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(buffers, 1);
    EXPECT_EQ(samples, 4);
}

TEST_F(ShellWindow, FatalErrorPathCanCloseAnyNumberOfTimes) {
    closeWindow();  // before any window
    ASSERT_NE(openWindow(0, 16, "VELD", 0, 0, windowProc), nullptr);
    closeWindow();  // between the two rounds
    closeWindow();
    EXPECT_FALSE(glContextCurrent());
}

// What failed is what is said: no pixel format for what was asked (reported where the format is
// chosen), or the window itself (reported by the caller).
TEST_F(ShellWindow, FinalWindowFailuresSayWhatFailed) {
    const std::string noFormat = "Did not find any suitable pixelformats ";
    for (int multisample : {0, 1}) {
        SCOPED_TRACE(multisample ? "multisample" : "plain");
        ASSERT_NE(openWindow(0, 16, "VELD", 0, 0, windowProc), nullptr);
        MessageRecorder rec;
        // No driver offers a 64-bit depth buffer.
        EXPECT_EQ(reopenWindowARB(0, 64, "VELD", 0, 0, windowProc, multisample), 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], multisample ? noFormat + "with multisampling, try without FSAA"
                                             : noFormat + "without multisampling, try with FSAA");
        closeWindow();
    }
    for (int antiAlias : {0, 1}) {
        SCOPED_TRACE(antiAlias ? "anti-aliased" : "plain");
        ASSERT_NE(openWindow(0, 16, "VELD", 0, 0, windowProc), nullptr);
        MessageRecorder rec;
        displaySettings.antiAlias = antiAlias;
        displaySettings.modeIndex = 1000000;  // the mode is gone by the second round
        openFinalWindow();
        displaySettings.modeIndex = 0;
        displaySettings.antiAlias = 0;
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], antiAlias ? "Multisample init failed!" : "window init failed");
        closeWindow();
    }
}

// ---- screenshots ----

struct Screenshot : testing::Test {
    TempDir dir;
    std::string oldCwd;
    void SetUp() override {
        glTestContext(64, 64);
        oldCwd = currentDir();
        ASSERT_NE(oldCwd, "");
        ASSERT_TRUE(changeDir(dir.path));
        screenshotIndex = 0;
    }
    void TearDown() override {
        EXPECT_TRUE(changeDir(oldCwd));
        screenshotIndex = 0;
        glTestContext(64, 64);
    }
};

static void fillPixel(int x, int y, float r, float g, float b) {
    glScissor(x, y, 1, 1);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST_F(Screenshot, OddWidthRowsArePaddedAndBlueComesFirst) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    fillPixel(0, 0, 1, 0, 0);
    fillPixel(4, 2, 10 / 255.0f, 20 / 255.0f, 30 / 255.0f);
    glDisable(GL_SCISSOR_TEST);
    displaySettings.width = 5;  // 15 bytes of pixels, 16 per row
    displaySettings.height = 3;
    writeScreenshot();
    writeScreenshot();
    EXPECT_EQ(screenshotIndex, 2);

    std::string file = readFile(dir.file("vop00000.bmp"));
    ASSERT_EQ(file.size(), 54u + 16 * 3);
    unsigned char header[54];
    bmpHeader(header, 5, 3);
    EXPECT_EQ(file.substr(0, 54), std::string((char*)header, 54));
    auto at = [&](int offset) { return (int)(unsigned char)file[54 + offset]; };
    EXPECT_EQ(at(0), 0);  // bottom row first: pixel (0,0) is red, stored blue, green, red
    EXPECT_EQ(at(1), 0);
    EXPECT_EQ(at(2), 255);
    EXPECT_EQ(at(2 * 16 + 12), 30);
    EXPECT_EQ(at(2 * 16 + 13), 20);
    EXPECT_EQ(at(2 * 16 + 14), 10);
    for (int row = 0; row < 3; row++) EXPECT_EQ(at(row * 16 + 15), 0) << "padding of row " << row;
    EXPECT_EQ(readFile(dir.file("vop00001.bmp")), file);
    EXPECT_FALSE(fileExists(dir.file("vop00000.bmp.part")));
}

TEST_F(Screenshot, AFileThatCannotBeWrittenIsAFatalErrorNamingItAndLeavesNoPartOfIt) {
    displaySettings.width = 64;
    displaySettings.height = 64;
    ASSERT_TRUE(makeDir(dir.file("vop00000.bmp")));
    {
        MessageRecorder rec;
        writeScreenshot();
        ASSERT_EQ(rec.errors.size(), 1u);
        // The finished frame cannot take the folder's place: EISDIR on every system.
        EXPECT_EQ(rec.errors[0], std::string("Could not write vop00000.bmp: ") + strerror(EISDIR));
        EXPECT_FALSE(fileExists(dir.file("vop00000.bmp.part")));
    }
    // A full disk: the header fits, the pixels do not. Nothing cut off stays under the frame's
    // name, and a file of that name from an earlier capture stays as it was.
    writeFile(dir.file("vop00001.bmp"), "an earlier capture's frame");
    {
        MessageRecorder rec;
        {
            FileSizeLimit full(1000);
            if (!full.works) GTEST_SKIP() << "this system cannot limit a file's size";
            writeScreenshot();
        }
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], "Could not write vop00001.bmp: File too large");
    }
    EXPECT_EQ(readFile(dir.file("vop00001.bmp")), "an earlier capture's frame");
    EXPECT_FALSE(fileExists(dir.file("vop00001.bmp.part")));
    // With room again the earlier file is replaced whole.
    screenshotIndex = 1;
    writeScreenshot();
    EXPECT_EQ(readFile(dir.file("vop00001.bmp")).size(), 54u + 64 * 64 * 3);
    displaySettings.width = displaySettings.height = 64;
}

// ---- the setup answer without a dialog ----

TEST(SetupAnswer, NoDisplayAndNoAnswerSaysHowToGiveOne) {
    glTestContext(64, 64);
    NoDesktop noDesktop;
    unsetEnv("VELD_SETUP");
    MessageRecorder rec;
    EXPECT_EQ(runSetupDialog(), 0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0],
              "There is no display to show the setup dialog on. Set VELD_SETUP to answer it, for "
              "example VELD_SETUP=\"1280x720 16:9\" (see veld --help).");
}
