// The music tests' fixture, shared by the portable tests and those of one back end.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "audio/audio.h"
#include "platform/sound.h"
#include "veldtest.h"

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits up to `ms` for the condition.
template <class F>
bool within(int ms, F condition) {
    for (int i = 0; i < ms / 5; i++) {
        if (condition()) return true;
        sleepMs(5);
    }
    return condition();
}

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        setEnv("SDL_AUDIODRIVER", "dummy");
        quitRequested = 0;
        freezeTime = 0.0f;
    }
    void TearDown() override {
        stopMusic();
        freezeTime = 0.0f;
        quitRequested = 0;
    }
    static std::string fixture(const char* name) { return sourcePath(std::string("tests/fixtures/") + name); }
    // Pausing makes positions exact to the ms for the arithmetic checks.
    static void pause() { ASSERT_TRUE(soundSetPaused(musicChannel, 1)); }
};
