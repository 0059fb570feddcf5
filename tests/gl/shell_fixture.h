// The shell's window tests, shared by the portable ones and those of one back end.
#pragma once
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"
#include "veldtest.h"

inline void drainMessages() {
    WindowMessage m;
    while (platformPeekMessage(&m)) {
    }
}

// Whether the calling thread has a GL context current, as the back end's GL layer knows it
// (sdl2_context.cpp, win32_context.cpp): the contract itself cannot tell.
bool glContextCurrent();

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
