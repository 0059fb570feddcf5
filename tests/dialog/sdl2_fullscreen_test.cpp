// Full screen on a real X display (Xvfb): the display switches for the final window only. The
// first window lives for its context alone and never shows, so no switch of its own is undone
// when it goes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"

TEST(FullScreen, OnlyTheFinalWindowSwitchesTheDisplay) {
    ASSERT_TRUE(platformHasDesktop()) << "run under xvfb-run";
    ASSERT_TRUE(platformInitVideo()) << platformError();
    displaySettings.modeIndex = 0;
    displaySettings.fullscreen = 1;

    PlatformWindow* first = openWindow(1, 16, "VELD", 0, 0, windowProc);
    ASSERT_NE(first, nullptr) << platformError();
    Uint32 flags = SDL_GetWindowFlags((SDL_Window*)first);
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);  // hidden, its context still answers the checks

    ASSERT_TRUE(reopenWindowARB(1, 16, "VELD", 0, 0, windowProc, 0)) << platformError();
    ASSERT_NE(presentWindow, nullptr);
    flags = SDL_GetWindowFlags((SDL_Window*)presentWindow);
    EXPECT_TRUE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);

    closeWindow();
    EXPECT_EQ(presentWindow, nullptr);
    SDL_DisplayMode current, desktop;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(current.w, desktop.w);
    EXPECT_EQ(current.h, desktop.h);
    WindowMessage m;
    while (platformPeekMessage(&m)) {
    }
}
