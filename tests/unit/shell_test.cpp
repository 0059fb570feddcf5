// The shell's pure rules: keys, the offered display modes, extension lists.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "audio/audio.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"

static float clockValue;
static int clockAsked;
static float fakeClock() {
    clockAsked++;
    return clockValue;
}

TEST(Keys, EffectsOnTheClock) {
    struct Case {
        int key;
        float freeze, now;
        float wantFreeze;
        int wantSeek;
        float wantSeekTo;
        int wantQuit;
        int asksClock;
    } cases[] = {
        {KEY_PAUSE, 0.0f, 2.5f, 2.5f, 0, 0, 0, 1},            // freeze at the current time
        {KEY_PAUSE, 2.5f, 9.0f, 0.0f, 0, 0, 0, 0},            // unfreeze
        {KEY_PAUSE, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1},            // at 0 exactly the show keeps running
        {KEY_PAGE_UP, 3.0f, 9.0f, 3.0f - 1 / 256.0f, 0, 0, 0, 0},  // frozen: nudge, never seek
        {KEY_PAGE_DOWN, 3.0f, 9.0f, 3.0f + 1 / 256.0f, 0, 0, 0, 0},
        // Back to the start or before it stays frozen, at the start: 0 itself would mean running.
        {KEY_PAGE_UP, 1 / 256.0f, 9.0f, FLT_MIN, 0, 0, 0, 0},
        {KEY_PAGE_UP, 0.001f, 9.0f, FLT_MIN, 0, 0, 0, 0},
        {KEY_PAGE_UP, FLT_MIN, 9.0f, FLT_MIN, 0, 0, 0, 0},
        {KEY_PAGE_DOWN, FLT_MIN, 9.0f, 1 / 256.0f, 0, 0, 0, 0},
        {KEY_PAUSE, FLT_MIN, 9.0f, 0.0f, 0, 0, 0, 0},         // and Pause there unfreezes
        {KEY_PAGE_DOWN, 0.0f, 3.9f, 0.0f, 1, 4.0f, 0, 1},
        {KEY_PAGE_UP, 0.0f, 3.9f, 0.0f, 1, 2.0f, 0, 1},       // floor first, then one back
        {KEY_PAGE_UP, 0.0f, 0.5f, 0.0f, 1, -1.0f, 0, 1},      // the clock clamps it to the start
        {KEY_HOME, 0.0f, 7.0f, 0.0f, 1, 0.0f, 0, 0},
        {KEY_HOME, 1.5f, 7.0f, 1.5f, 1, 0.0f, 0, 0},
        {KEY_ESCAPE, 0.0f, 7.0f, 0.0f, 0, 0, 1, 0},
        {0, 1.5f, 7.0f, 1.5f, 0, 0, 0, 0},                    // any other key
    };
    for (const Case& c : cases) {
        clockValue = c.now;
        clockAsked = 0;
        KeyEffect e = keyEffect(c.key, c.freeze, fakeClock);
        SCOPED_TRACE(testing::Message() << "key " << c.key << " freeze " << c.freeze << " now " << c.now);
        EXPECT_FLOAT_EQ(e.freezeTime, c.wantFreeze);
        EXPECT_EQ(e.seek, c.wantSeek);
        if (c.wantSeek) {
            EXPECT_FLOAT_EQ(e.seekTo, c.wantSeekTo);
        }
        EXPECT_EQ(e.quit, c.wantQuit);
        // Keys that do not need the time never ask for it.
        EXPECT_EQ(clockAsked, c.asksClock);
    }
}

TEST(Keys, EscapeThroughTheWindowProcedure) {
    quitRequested = 0;
    WindowMessage esc = {WINDOW_KEYDOWN, KEY_ESCAPE};
    windowProc(&esc);
    EXPECT_EQ(quitRequested.load(), 1);
    quitRequested = 0;
}

TEST(SetupModes, WhichModesAreOffered) {
    struct Case {
        int width, height, bits;
        int normal, offscreen, widened;
    } cases[] = {
        {1920, 1200, 32, 1, 1, 1}, {640, 480, 32, 1, 1, 1},   {640, 360, 32, 1, 1, 1},
        {1920, 1440, 32, 0, 1, 1}, {2560, 1440, 32, 0, 1, 1}, {3840, 2160, 32, 0, 1, 1},
        {3841, 2160, 32, 0, 0, 1}, {3840, 2161, 32, 0, 0, 1}, {639, 480, 32, 0, 0, 1},
        {1280, 359, 32, 0, 0, 1},  {800, 600, 16, 0, 0, 0},   {800, 600, 24, 0, 0, 0},
        {1024, 768, 31, 0, 0, 0},  {3840, 2160, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PlatformMode mode = {"Display 0", c.width, c.height, c.bits, 60};
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        EXPECT_EQ(modeIsListed(&mode, 0, 0), c.normal);
        EXPECT_EQ(modeIsListed(&mode, 0, 1), c.offscreen);
        EXPECT_EQ(modeIsListed(&mode, 1, 0), c.widened);
    }
}

TEST(Extensions, WholeWordsOnly) {
    struct Case {
        const char* list;
        const char* name;
        int found;
    } cases[] = {
        {"GL_ARB_multitexture GL_EXT_abgr", "GL_ARB_multitexture", 1},
        {"GL_ARB_multitexture GL_EXT_abgr", "GL_ARB_multi", 0},      // a prefix is not a match
        {"GL_ARB_multitexture GL_EXT_abgr", "GL_EXT_abgr", 1},       // last word
        {"GL_ARB_multitexture GL_EXT_abgr ", "GL_EXT_abgr", 1},      // last word, trailing blank
        {"GL_ARB_multitexture GL_EXT_abgr", "GL_EXT_abg", 0},
        {"GL_ARB_multitexture GL_EXT_abgr", "ARB_multitexture", 0},  // nor a suffix
        {"GL_ARB_multitexture_x", "GL_ARB_multitexture", 0},
        {"", "GL_ARB_multitexture", 0},
        {nullptr, "GL_ARB_multitexture", 0},
        {"GL_ARB_multitexture", nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionListHas(c.list, c.name), c.found)
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}
