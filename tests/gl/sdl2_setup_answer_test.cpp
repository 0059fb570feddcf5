// The setup answer against the SDL back end's off-screen mode list, whose sizes the cases name
// (a Windows desktop under wine has the X server's one mode).
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"
#include "veldtest.h"

TEST(SetupAnswer, TokensFillTheRunFields) {
    glTestContext(64, 64);
    ASSERT_TRUE(platformInitVideo());
    unsetEnv("FUCK_VELD");
    int modes[64];
    int count = listDisplayModes(modes, 64);
    ASSERT_EQ(count, 14);  // off screen the whole list, 640x480 .. 3840x2160, for videos up to 2160p
    PlatformMode m;
    // The cases name 1280x720, so they rely on it being the fourth listed mode.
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
    // The letterbox scale is the aspect over 16/9: 4:3 gives 0.75 and 16:9 gives 1.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The mode -1 and aspect 1.2 set here match no case, so the empty answer shows that every
        // field is set to its default rather than left alone.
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
                           "1680x1050, 1920x1080, 1920x1200, 2560x1440, 3840x2160), fullscreen or "
                           "windowed, loop, antialias, "
                           "4:3, 16:10 or 16:9";
    // Both errors name the bad token and then list every accepted form, including the fourteen
    // listed sizes.
    MessageRecorder rec;
    applySetupAnswer("windowed bogus", modes, count);
    // Well-formed, but no listed mode has this size.
    applySetupAnswer("2560x1600", modes, count);
    ASSERT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(rec.errors[0], std::string("VELD_SETUP: unknown token \"bogus\". ") + accepted);
    EXPECT_EQ(rec.errors[1],
              std::string("VELD_SETUP: no listed display mode has the size \"2560x1600\". ") + accepted);
}
