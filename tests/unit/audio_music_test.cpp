// The music stream and the demo clock through the real library, played by the system's silent
// output (SDL's dummy driver on Linux; under wine, which has no sound card, the Windows back
// end's silent stand-in) in real time, and the clear errors for files that cannot be played.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "core/core.h"
#include "demo/demo.h"
#include "music_fixture.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "shell/shell.h"
#include "veldtest.h"

namespace {

const double MS_IN_PATTERNS = SOUNDTRACK_BPM / 16.0 / 60000.0;

}  // namespace

TEST_F(Music, DemoTimeAndSeeksAtTheProductionTempo) {
    startMusic(fixture("audio/long30.mp3").c_str(), SOUNDTRACK_BPM, 0);
    ASSERT_NE(musicStream, nullptr);
    EXPECT_EQ(tempoBpm, SOUNDTRACK_BPM);
    EXPECT_EQ(musicChannel, 0);
    // Playing: right after a seek the clock reads the seek's position (plus whatever music
    // played while a busy machine kept this thread from reading it).
    auto start = std::chrono::steady_clock::now();
    seekDemoTime(2.5f);
    float t = demoTime();
    double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(t, 2.5 - MS_IN_PATTERNS);
    EXPECT_LE(t, 2.5 + (1 + took) * MS_IN_PATTERNS);

    pause();
    struct Case {
        float seekTo;
        int ms;
    } cases[] = {{1.0f, 8135}, {2.5f, 20338}, {0.0f, 0}, {-0.5f, 0}, {0.1234f, 1003}};
    for (const Case& c : cases) {
        seekDemoTime(c.seekTo);
        EXPECT_EQ(soundStreamGetTime(musicStream), c.ms) << c.seekTo;
    }
    seekMillis(8135);
    EXPECT_FLOAT_EQ(demoTime(), (float)(8135 / 60000.0 * SOUNDTRACK_BPM * 0.0625));
    EXPECT_LT(demoTime(), 1.0f);
    EXPECT_GT(demoTime(), 0.9999f);
    // Past the end: the end of the stream.
    seekMillis(40000);
    EXPECT_EQ(soundStreamGetTime(musicStream), (int)(soundStreamFrames(musicStream) * 1000 / 44100));
}

TEST_F(Music, PlayingAdvancesInRealTime) {
    startMusic(fixture("audio/long30.mp3").c_str(), SOUNDTRACK_BPM, 0);
    seekMillis(1000);
    auto start = std::chrono::steady_clock::now();
    sleepMs(300);
    int ms = soundStreamGetTime(musicStream) - 1000;
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Never ahead of real time (the dummy driver runs a few per cent fast at most); behind it
    // only by a buffer, or by what a starved audio thread on a busy machine could not play.
    EXPECT_LT(ms, elapsed * 1.05 + 1);
    EXPECT_GT(ms, elapsed * 0.5 - 50);
}

TEST_F(Music, FreezeHoldsTheShowAndPullsTheSoundBack) {
    startMusic(fixture("audio/long30.mp3").c_str(), SOUNDTRACK_BPM, 0);
    pause();  // so that only the freeze moves the sound
    freezeTime = 3.25f;
    for (int i = 0; i < 3; i++) {
        seekMillis(1000 * i);
        EXPECT_EQ(demoTime(), 3.25f);  // a plain read: the sound stays where it was put
        EXPECT_EQ(soundStreamGetTime(musicStream), 1000 * i);
        auto start = std::chrono::steady_clock::now();
        holdFrozenSound();
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_EQ(soundStreamGetTime(musicStream), 26440);  // 3.25 patterns, truncated to the ms
        EXPECT_EQ(demoTime(), 3.25f);
    }
    freezeTime = 0.0f;
    seekMillis(5000);
    holdFrozenSound();  // running: the sound stays where it is
    EXPECT_EQ(soundStreamGetTime(musicStream), 5000);
    seekMillis(26440);
    EXPECT_EQ(demoTime(), (float)(26440 / 60000.0 * SOUNDTRACK_BPM * 0.0625));
}

// Page Up while frozen moves the frozen time back; at the start it stays there, still frozen.
TEST_F(Music, StepsBackWhileFrozenStopAtTheStartStillFrozen) {
    startMusic(fixture("audio/long30.mp3").c_str(), SOUNDTRACK_BPM, 0);
    pause();
    freezeTime = 2 / 256.0f;
    WindowMessage back = {WINDOW_KEYDOWN, KEY_PAGE_UP};
    for (int i = 0; i < 3; i++) windowProc(&back);
    seekMillis(5000);
    holdFrozenSound();
    float t = demoTime();
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 1e-30f);
    EXPECT_EQ(soundStreamGetTime(musicStream), 0);  // pulled back to the start, not playing on
    WindowMessage ahead = {WINDOW_KEYDOWN, KEY_PAGE_DOWN};
    windowProc(&ahead);
    EXPECT_EQ(demoTime(), 1 / 256.0f);
}

// A jump back to before the shell (Home from inside it) leaves no shell behind: the field at
// 9.2 patterns, where the morph towards the shape has begun, is that of a run from the start.
TEST_F(Music, HomeFromTheShellLeavesNoShellBehind) {
    auto fieldAt = [](float t) {
        SceneSignals s = sceneSignals(t, 0, 0);
        preparePointField(t, &s);
        blendPointField(t, &s);
        return std::vector<Vec3>(fieldPos, fieldPos + FIELD_POINTS);
    };
    initPointClouds();
    beginRunAt(9.2f, 25);
    std::vector<Vec3> fromTheStart = fieldAt(9.2f);

    startMusic(fixture("audio/long30.mp3").c_str(), SOUNDTRACK_BPM, 0);
    fieldAt(15.0f);  // the shell is the shape now
    WindowMessage home = {WINDOW_KEYDOWN, KEY_HOME};
    windowProc(&home);
    std::vector<Vec3> afterHome = fieldAt(9.2f);
    ASSERT_EQ(memcmp(afterHome.data(), fromTheStart.data(), sizeof(Vec3) * FIELD_POINTS), 0);
}

TEST_F(Music, LoopingWrapsAndNeverEndsTheShow) {
    startMusic(fixture("audio/cbr44.mp3").c_str(), SOUNDTRACK_BPM, 1);  // one second
    seekMillis(900);
    EXPECT_TRUE(within(1000, [] { return soundStreamGetTime(musicStream) < 500; }));
    sleepMs(100);
    EXPECT_EQ(quitRequested.load(), 0);
}

TEST_F(Music, TheEndOfTheSoundtrackEndsTheShowOnce) {
    startMusic(fixture("audio/cbr44.mp3").c_str(), SOUNDTRACK_BPM, 0);
    seekMillis(850);
    EXPECT_TRUE(within(2000, [] { return quitRequested.load() > 0; }));
    sleepMs(150);
    EXPECT_EQ(quitRequested.load(), 1);
    EXPECT_EQ(soundStreamGetTime(musicStream), 1000);
}

namespace {
std::atomic<int> endCalls{0};
std::atomic<bool> endOnMainThread{false};
std::thread::id mainThread;
int recordEnd(SoundStream* s, void* data, int length, void* user) {
    endCalls++;
    if (std::this_thread::get_id() == mainThread) endOnMainThread = true;
    return streamCallback(s, data, length, user);
}
}  // namespace

TEST_F(Music, ASeekPastTheEndEndsTheShowFromTheAudioThread) {
    startMusic(fixture("audio/cbr44.mp3").c_str(), SOUNDTRACK_BPM, 0);
    mainThread = std::this_thread::get_id();
    endCalls = 0;
    soundStreamSetEndCallback(musicStream, recordEnd, nullptr);
    seekDemoTime(1.0f);  // 8.1 s of a 1 s stream
    EXPECT_TRUE(within(1000, [] { return endCalls.load() > 0; }));
    sleepMs(100);
    EXPECT_EQ(endCalls.load(), 1);
    EXPECT_FALSE(endOnMainThread.load());
    EXPECT_EQ(quitRequested.load(), 1);
}

TEST_F(Music, StreamCallbackEndsOnlyAtTheEnd) {
    int sync = 7;
    EXPECT_EQ(streamCallback(nullptr, &sync, 1, nullptr), 1);
    EXPECT_EQ(quitRequested.load(), 0);
    EXPECT_EQ(streamCallback(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(streamCallback(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(quitRequested.load(), 2);
}

TEST_F(Music, AnalysisFollowsThePositionAndIsSilentWithoutMusic) {
    analyseAudio();
    for (float e : bandEnergy) EXPECT_EQ(e, 0.0f);
    startMusic(fixture("audio/cbr44.mp3").c_str(), SOUNDTRACK_BPM, 0);
    pause();
    seekMillis(700);
    analyseAudio();
    float first[4];
    memcpy(first, bandEnergy, sizeof(first));
    analyseAudio();
    EXPECT_EQ(0, memcmp(first, bandEnergy, sizeof(first)));
    float spectrum[SOUND_SPECTRUM_SIZE];
    soundSpectrumAt(soundStreamPcm(musicStream), soundStreamFrames(musicStream), soundMillisToFrame(700), 0,
                    spectrum);
    analyseSpectrum(spectrum);
    EXPECT_EQ(0, memcmp(first, bandEnergy, sizeof(first)));
    EXPECT_GT(first[1], 0.0f);  // the 1 kHz tone lives in band 1
}

TEST_F(Music, FilesThatCannotBePlayedAreClearErrors) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string message;
    };
    std::vector<Case> cases = {
        {dir.file("missing.mp3"), "error opening file: " + dir.file("missing.mp3")},
        {dir.path, "error opening file: " + dir.path + " (a folder, not a file)"},
        {fixture("audio/notmp3.txt"), "error decoding file: " + fixture("audio/notmp3.txt") + " (Unknown file format)"},
        {fixture("audio/truncated.mp3"),
         "error decoding file: " + fixture("audio/truncated.mp3") + " (Error loading file)"},
    };
    // Opened, a pipe nobody writes to would hold the worker and then the start for ever.
    if (makeNamedPipe(dir.file("pipe.mp3")))
        cases.push_back({dir.file("pipe.mp3"), "error opening file: " + dir.file("pipe.mp3") + " (a named pipe, not a file)"});
    // Read where the music starts, or beforehand on the worker: the same message, and only when
    // the music starts.
    for (bool prepared : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path + (prepared ? ", prepared" : ""));
            MessageRecorder recorder;
            if (prepared) {
                prepareMusic(c.path.c_str());
                sleepMs(100);
                EXPECT_TRUE(recorder.errors.empty());
            }
            startMusic(c.path.c_str(), SOUNDTRACK_BPM, 0);
            ASSERT_EQ(recorder.errors.size(), 1u);
            EXPECT_EQ(recorder.errors.front(), c.message);
            // Carrying on after the error: no stream, a clock standing at 0, no crash.
            EXPECT_EQ(musicStream, nullptr);
            EXPECT_EQ(demoTime(), 0.0f);
            seekDemoTime(1.0f);
            analyseAudio();
            stopMusic();
        }
    }
}

TEST_F(Music, APreparedSoundtrackPlaysAsOneReadOnTheSpot) {
    std::string path = fixture("audio/vbr22.mp3");  // resampled: the most work of any fixture
    startMusic(path.c_str(), SOUNDTRACK_BPM, 0);
    ASSERT_NE(musicStream, nullptr);
    long frames = soundStreamFrames(musicStream);
    std::vector<int16_t> direct(soundStreamPcm(musicStream), soundStreamPcm(musicStream) + 2 * frames);
    stopMusic();

    prepareMusic(path.c_str());
    startMusic(path.c_str(), SOUNDTRACK_BPM, 0);
    ASSERT_NE(musicStream, nullptr);
    ASSERT_EQ(soundStreamFrames(musicStream), frames);
    EXPECT_EQ(0, memcmp(soundStreamPcm(musicStream), direct.data(), direct.size() * 2));
    EXPECT_EQ(musicChannel, 0);
    stopMusic();

    // Prepared under another name: that one is not played.
    prepareMusic(fixture("audio/cbr44.mp3").c_str());
    startMusic(path.c_str(), SOUNDTRACK_BPM, 0);
    ASSERT_NE(musicStream, nullptr);
    EXPECT_EQ(soundStreamFrames(musicStream), frames);
}

TEST_F(Music, FileHelpers) {
    TempDir dir;
    std::string path = dir.file("bytes.bin");
    std::string bytes("\x00\x01\xff\x7f data", 9);
    writeFile(path, bytes);
    unsigned char* data = readWholeFile(path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(0, memcmp(data, bytes.data(), bytes.size()));
    free(data);
    EXPECT_EQ(fileSize(path.c_str()), 9);
    FILE* f = openFileForReading(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 0);
    fclose(f);
    writeFile(path, "");
    data = readWholeFile(path.c_str());
    EXPECT_NE(data, nullptr);
    free(data);
    EXPECT_EQ(fileSize(path.c_str()), 0);

    MessageRecorder recorder;
    EXPECT_EQ(fileSize(dir.file("nope").c_str()), 0);
    EXPECT_EQ(openFileForReading(dir.file("nope").c_str()), nullptr);
    ASSERT_EQ(recorder.errors.size(), 2u);
    EXPECT_EQ(recorder.errors[1], "error opening file: " + dir.file("nope"));
}

TEST_F(Music, SecondInitFailsWithTheLibrarysText) {
    initSound(SOUNDTRACK_BPM);
    MessageRecorder recorder;
    initSound(SOUNDTRACK_BPM);
    EXPECT_EQ(recorder.last(), "FMOD init fails: Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.");
}

TEST(SoundLibrary, VersionAndErrorTexts) {
    EXPECT_GE(soundGetVersion(), 3.74f);
    EXPECT_STREQ(soundErrorText(0), "No errors");
    EXPECT_STREQ(soundErrorText(3), "Error initializing output device.");
    EXPECT_STREQ(soundErrorText(12), "Not enough memory ");
    EXPECT_STREQ(soundErrorText(18), "Required Mediaplayer codec is not installed");
    EXPECT_STREQ(soundErrorText(19), "Unknown error");
    EXPECT_STREQ(soundErrorText(-1), "Unknown error");
    // Calls before init say so instead of crashing.
    EXPECT_EQ(soundStreamOpen("x", SOUND_NORMAL, 0, 1), nullptr);
    EXPECT_EQ(soundGetError(), SOUND_ERR_UNINITIALIZED);
    EXPECT_EQ(soundStreamPlayEx(-1, nullptr, nullptr, 0), -1);
}
