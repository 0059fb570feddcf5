// The shell's window set-up, loop and screenshots on a real Mesa context through SDL's
// off-screen driver, and the setup answer taken from VELD_SETUP.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "audio/audio.h"
#include "platform/platform.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/shell.h"
#include "veldtest.h"

static void drainMessages() {
    WindowMessage m;
    while (platformPeekMessage(&m)) {
    }
}

// Every test here leaves the shared test context current again.
struct ShellWindow : testing::Test {
    void SetUp() override {
        glTestContext(64, 64);
        ASSERT_TRUE(platformInitVideo()) << platformError();
        drainMessages();
        quitRequested = 0;
        displaySettings.modeIndex = 0;  // 640 x 480 on the off-screen driver
    }
    void TearDown() override {
        closeWindow();
        drainMessages();
        quitRequested = 0;
        glTestContext(64, 64);
    }
};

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

TEST_F(ShellWindow, CloseThroughTheWindowProcedureEndsTheLoopWithoutAFrame) {
    ASSERT_NE(openWindow(1, 16, "VELD", 0, 0, windowProc), nullptr);
    ASSERT_TRUE(reopenWindowARB(1, 16, "VELD", 0, 0, windowProc, 0));
    drainMessages();
    // What a signal or the session's quit request delivers; the close box gives the same.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The close destroys the window, whose destruction posts the quit: the loop ends before
    // the queue ever runs dry, so no frame is drawn (there is no content to draw).
    runMainLoop();
    EXPECT_EQ(quitRequested.load(), 1);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    swapBuffers();  // nothing left to swap: harmless
}

TEST_F(ShellWindow, KeysArriveWithTheirCodes) {
    struct Case {
        SDL_Keycode sym;
        int code;
    } cases[] = {{SDLK_PAUSE, KEY_PAUSE},         {SDLK_ESCAPE, KEY_ESCAPE}, {SDLK_PAGEUP, KEY_PAGE_UP},
                 {SDLK_PAGEDOWN, KEY_PAGE_DOWN}, {SDLK_HOME, KEY_HOME},     {SDLK_a, 0}};
    for (const Case& c : cases) {
        SDL_Event key;
        SDL_zero(key);
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = c.sym;
        SDL_PushEvent(&key);
        WindowMessage m = {-1, -1};
        ASSERT_TRUE(platformPeekMessage(&m));
        EXPECT_EQ(m.type, WINDOW_KEYDOWN);
        EXPECT_EQ(m.key, c.code) << SDL_GetKeyName(c.sym);
    }
    SDL_Event up;
    SDL_zero(up);
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&up);
    WindowMessage m = {-1, -1};
    ASSERT_TRUE(platformPeekMessage(&m));
    EXPECT_EQ(m.type, WINDOW_OTHER);  // releases do nothing
}

TEST_F(ShellWindow, FatalErrorPathCanCloseAnyNumberOfTimes) {
    closeWindow();  // before any window
    ASSERT_NE(openWindow(0, 16, "VELD", 0, 0, windowProc), nullptr);
    closeWindow();  // between the two rounds
    closeWindow();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

// ---- screenshots ----

struct Screenshot : testing::Test {
    TempDir dir;
    char oldCwd[4096];
    void SetUp() override {
        glTestContext(64, 64);
        ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        screenshotIndex = 0;
    }
    void TearDown() override {
        EXPECT_EQ(chdir(oldCwd), 0);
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
}

TEST_F(Screenshot, AFileThatCannotBeWrittenIsAFatalErrorNamingIt) {
    displaySettings.width = 64;
    displaySettings.height = 64;
    ASSERT_EQ(mkdir(dir.file("vop00000.bmp").c_str(), 0755), 0);
    {
        MessageRecorder rec;
        writeScreenshot();
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], "Could not write vop00000.bmp: Is a directory");
    }
    // A full disk: the header fits, the pixels do not.
    struct rlimit saved, small;
    getrlimit(RLIMIT_FSIZE, &saved);
    small = saved;
    small.rlim_cur = 1000;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    {
        MessageRecorder rec;
        writeScreenshot();
        setrlimit(RLIMIT_FSIZE, &saved);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], "Could not write vop00001.bmp: File too large");
    }
    signal(SIGXFSZ, SIG_DFL);
    displaySettings.width = displaySettings.height = 64;
}

// ---- the setup answer without a dialog ----

TEST(SetupAnswer, TokensFillTheRunFields) {
    glTestContext(64, 64);
    ASSERT_TRUE(platformInitVideo());
    unsetenv("FUCK_VELD");
    int modes[64];
    int count = listDisplayModes(modes, 64);
    ASSERT_EQ(count, 12);  // 640x480 .. 1920x1200 of the off-screen list; larger ones are not offered
    setenv("FUCK_VELD", "1", 1);
    int widened[64];
    EXPECT_EQ(listDisplayModes(widened, 64), 14);  // the override offers every 32-bit mode
    unsetenv("FUCK_VELD");
    PlatformMode m;
    ASSERT_TRUE(platformDisplayMode(modes[3], &m));
    ASSERT_EQ(m.width, 1280);
    ASSERT_EQ(m.height, 720);
    struct Case {
        const char* text;
        int modeIndex, fullscreen, loop, antiAlias;
        float aspect, letterbox;
    } cases[] = {
        {"", modes[0], 1, 0, 0, 1.3333334f, 0.75f},
        {"1280x720, windowed loop antialias 16:10", modes[3], 0, 1, 1, 1.6f, 0.9f},
        {"16:9 1280X720 fullscreen", modes[3], 1, 0, 0, 1.7777778f, 1.0f},
        {" windowed,,4:3 ", modes[0], 0, 0, 0, 1.3333334f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        displaySettings = {1024, 768, -1, 1, 0, 0, 1.2f, 0.75f};
        applySetupAnswer(c.text, modes, count);
        EXPECT_EQ(displaySettings.modeIndex, c.modeIndex);
        EXPECT_EQ(displaySettings.fullscreen, c.fullscreen);
        EXPECT_EQ(displaySettings.loop, c.loop);
        EXPECT_EQ(displaySettings.antiAlias, c.antiAlias);
        EXPECT_EQ(displaySettings.aspect, c.aspect);
        EXPECT_FLOAT_EQ(displaySettings.letterboxScale, c.letterbox);  // 1.6f / (16/9) is 0.90000004f
    }

    const char* accepted = "Accepted, separated by blanks or commas: a listed size (640x480, 800x600, "
                           "1024x768, 1280x720, 1280x800, 1280x1024, 1366x768, 1440x900, 1600x900, "
                           "1680x1050, 1920x1080, 1920x1200), fullscreen or windowed, loop, antialias, "
                           "4:3, 16:10 or 16:9";
    MessageRecorder rec;
    applySetupAnswer("windowed bogus", modes, count);
    applySetupAnswer("2560x1440", modes, count);
    ASSERT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(rec.errors[0], std::string("VELD_SETUP: unknown token \"bogus\". ") + accepted);
    EXPECT_EQ(rec.errors[1],
              std::string("VELD_SETUP: no listed display mode has the size \"2560x1440\". ") + accepted);
}

TEST(SetupAnswer, NoDisplayAndNoAnswerSaysHowToGiveOne) {
    glTestContext(64, 64);
    std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("VELD_SETUP");
    MessageRecorder rec;
    EXPECT_EQ(runSetupDialog(), 0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0],
              "There is no display to show the setup dialog on. Set VELD_SETUP to answer it, for "
              "example VELD_SETUP=\"1280x720 16:9\" (see veld --help).");
    if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
}
