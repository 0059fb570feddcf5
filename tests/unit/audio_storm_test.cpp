// An author hammering the keys: a thousand random seeks, nudges, freezes and restarts against
// the soundtrack playing on the system's silent output, with its audio thread running. Built
// with ThreadSanitizer this is the race test of the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "audio/audio.h"
#include "music_fixture.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "shell/shell.h"

namespace {

void press(int key) {
    WindowMessage message = {WINDOW_KEYDOWN, key};
    windowProc(&message);
}

}  // namespace

// The clock stays inside the soundtrack, never runs backwards between two seeks, and the show
// still ends once, cleanly, when the music is let play to its end.
TEST_F(Music, StormOfSeeksNudgesFreezesAndRestarts) {
    startMusic(fixture("audio/long30.mp3").c_str(), SOUNDTRACK_BPM, 0);
    const int length = musicLengthMillis();
    const float end = millisToPatterns(length);
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> anywhere(-0.5f, end + 0.5f);
    std::uniform_int_distribution<int> operation(0, 9), pauseUs(0, 3000);
    int last = soundStreamGetTime(musicStream);
    int frozenReads = 0;
    int counts[10] = {0};
    for (int i = 0; i < 1000; i++) {
        int op = operation(random);
        counts[op]++;
        bool frozen = freezeTime != 0.0f;
        bool seeks = false;  // whether the position may jump, back as well as ahead
        switch (op) {
        case 0:
        case 1:
            seekDemoTime(anywhere(random));
            seeks = true;
            break;
        case 2:
        case 3:
            press(op == 2 ? KEY_PAGE_UP : KEY_PAGE_DOWN);  // frozen: a nudge; else a jump
            seeks = !frozen;
            break;
        case 4:
            press(KEY_PAUSE);
            break;
        case 5:
            press(KEY_HOME);
            seeks = true;
            break;
        case 6:
            // A frozen clock pulls the sound back to the frozen time and costs 100 ms a read:
            // a few of those.
            if (frozen && frozenReads < 12) {
                frozenReads++;
                holdFrozenSound();
                ASSERT_EQ(demoTime(), freezeTime) << "operation " << i;
                seeks = true;
            }
            break;
        default:
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        }
        SCOPED_TRACE(testing::Message() << "operation " << i << " (" << op << ")");
        int ms = soundStreamGetTime(musicStream);
        ASSERT_GE(ms, 0);
        ASSERT_LE(ms, length);
        if (!seeks) {
            ASSERT_GE(ms, last);
        }
        last = ms;
        if (freezeTime == 0.0f) {
            float t = demoTime();
            ASSERT_GE(t, 0.0f);
            ASSERT_LE(t, end);
            ASSERT_GE(soundStreamGetTime(musicStream), last);
            last = soundStreamGetTime(musicStream);
        } else {
            ASSERT_GT(freezeTime, 0.0f);
            ASSERT_LE(freezeTime, end);
        }
    }
    for (int op = 0; op < 10; op++) EXPECT_GT(counts[op], 50) << op;
    EXPECT_GT(frozenReads, 0);

    // Let it play out: one end, once.
    freezeTime = 0.0f;
    seekMillis(length - 300);
    int before = quitRequested.load();
    EXPECT_TRUE(within(3000, [&] { return quitRequested.load() > before; }));
    sleepMs(100);
    EXPECT_EQ(quitRequested.load(), before + 1);
    EXPECT_EQ(soundStreamGetTime(musicStream), length);
}
