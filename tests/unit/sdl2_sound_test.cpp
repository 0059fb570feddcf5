// The SDL back end's way out when no audio device opens: its own dummy driver, silent and in
// real time, announced by one line of ours and none of the sound system's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "music_fixture.h"

TEST_F(Music, NoAudioDeviceFallsBackToTheDummyDriver) {
    setEnv("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    startMusic(fixture("audio/cbr44.mp3").c_str(), 118.0f, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dummy"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    seekMillis(100);
    EXPECT_TRUE(within(1000, [] { return soundStreamGetTime(musicStream) > 300; }));
}

// ALSA tried on a machine without a sound card writes eight lines of its own; only ours may show.
// With a card, ALSA opens and nothing is written at all.
TEST_F(Music, AlsaSaysNothingOfItsOwnWhenItFails) {
    setEnv("SDL_AUDIODRIVER", "alsa");
    testing::internal::CaptureStderr();
    startMusic(fixture("audio/cbr44.mp3").c_str(), 118.0f, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (!err.empty()) {
        EXPECT_EQ(err.rfind("VELD: no audio device opens (ALSA: ", 0), 0u) << err;
    }
    EXPECT_NE(musicStream, nullptr);
}
