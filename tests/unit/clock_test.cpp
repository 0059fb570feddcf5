// The play position against a simulated device: the library runs with no audio thread, the
// test calls the device's fill routine on a timeline it controls and reads the clock between.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "veldtest.h"

namespace {

const int BUFFER = 1024;  // frames per device callback, as SDL asks for them
const double PERIOD = (double)BUFFER / SOUND_RATE;

double simulatedNow = 0;
double simulatedClock() { return simulatedNow; }

struct SimulatedDevice {
    SoundStream* stream = nullptr;
    double (*savedNow)() = soundNow;
    std::vector<int16_t> heard;  // everything the device was handed, in order
    static int ends;
    static int endDataWasNull;

    SimulatedDevice(const char* fixture, int loop) {
        simulatedNow = 1000.0;
        soundNow = simulatedClock;
        soundSetOutput(SOUND_OUTPUT_MANUAL);
        EXPECT_TRUE(soundInit(44100, 32, SOUND_INIT_ACCURATEVULEVELS));
        std::string bytes = readFile(sourcePath(fixture));
        unsigned mode = SOUND_LOADMEMORY | SOUND_MPEGACCURATE | (loop ? SOUND_LOOP_NORMAL : SOUND_NORMAL);
        stream = soundStreamOpen(bytes.data(), mode, 0, (int)bytes.size());
        EXPECT_NE(stream, nullptr);
        ends = 0;
        endDataWasNull = 1;
        soundStreamSetEndCallback(stream, onEnd, nullptr);
        EXPECT_EQ(soundStreamPlayEx(-1, stream, nullptr, 0), 0);
    }
    ~SimulatedDevice() {
        soundStreamClose(stream);
        soundClose();
        soundSetOutput(SOUND_OUTPUT_DEFAULT);
        soundNow = savedNow;
    }
    static int onEnd(SoundStream*, void* data, int, void*) {
        ends++;
        if (data) endDataWasNull = 0;
        return 1;
    }
    void callback() {
        int16_t out[2 * BUFFER];
        memset(out, 0x55, sizeof(out));
        soundDeviceFill(out, BUFFER);
        heard.insert(heard.end(), out, out + 2 * BUFFER);
    }
    int ms() { return soundStreamGetTime(stream); }

    // Runs the device from now for `seconds`: a callback every period (shifted by up to
    // `jitter` seconds, never out of order), a clock reading every `step` seconds.
    std::vector<int> run(double seconds, double step, double jitter = 0, unsigned seed = 1) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> shift(-jitter, jitter);
        double start = simulatedNow;
        double nextCallback = start, nextRead = start + step / 2;
        int k = 0;
        std::vector<int> readings;
        while (simulatedNow < start + seconds) {
            if (nextCallback <= nextRead) {
                simulatedNow = nextCallback;
                callback();
                k++;
                double next = start + k * PERIOD + (jitter ? shift(random) : 0.0);
                nextCallback = std::max(next, simulatedNow);
            } else {
                simulatedNow = nextRead;
                readings.push_back(ms());
                nextRead += step;
            }
        }
        return readings;
    }
};
int SimulatedDevice::ends = 0;
int SimulatedDevice::endDataWasNull = 1;

std::vector<int16_t> pcmOf(SoundStream* s) {
    const int16_t* p = soundStreamPcm(s);
    return std::vector<int16_t>(p, p + 2 * soundStreamFrames(s));
}

}  // namespace

TEST(ClockArithmetic, HeardFrameFromWhatTheDeviceHolds) {
    struct Case {
        long endFrame, queued;
        double sinceCallback;
        long length;
        int looping;
        double latency;
        double frames;
    } cases[] = {
        {44100, 1024, 0.0, 441000, 0, 0, 43076},            // the new buffer is not heard yet
        {44100, 1024, 512.0 / 44100, 441000, 0, 0, 43588},  // half of it is
        {44100, 1024, 1.0, 441000, 0, 0, 44100},            // a late callback: stalls at the end
        {44100, 1024, -1.0, 441000, 0, 0, 43076},           // a clock read racing the callback
        {5000, 0, 3.0, 441000, 0, 0, 5000},                 // just seeked: nothing handed over
        {441000, 700, 1.0, 441000, 0, 0, 441000},           // played out
        {300, 1024, 0.0, 44100, 1, 0, 44100 - 724},         // wrapped: still the end of the loop
        {300, 1024, 1.0, 44100, 1, 0, 300},
        // The output latency in front of the buffer: heard that much later, and the clock runs
        // on through it before it stalls.
        {44100, 1024, 0.0, 441000, 0, 1764.0, 41312},
        {44100, 1024, 2000.0 / 44100, 441000, 0, 1764.0, 43312},
        {44100, 1024, 1.0, 441000, 0, 1764.0, 44100},
        {300, 1024, 0.0, 44100, 1, 8820.0, 44100 - 9544},   // wrapped by the latency alone
        {1000, 1024, 0.0, 441000, 0, 8820.0, 0},            // not heard yet: the start
    };
    for (const Case& c : cases) {
        SoundClock clock = {c.endFrame, c.queued, 50.0, c.length, c.looping, c.latency};
        EXPECT_NEAR(soundClockFrames(clock, 50.0 + c.sinceCallback), c.frames, 1e-6)
            << c.endFrame << " " << c.queued << " " << c.sinceCallback;
    }
}

// A device that queues several buffers hears the one it fills after those still queued. The
// first reading after the start is taken as it is.
TEST(ClockSimulated, BuffersQueuedAheadAreHeardFirst) {
    SimulatedDevice device("tests/fixtures/short.mp3", 0);
    int16_t out[2 * BUFFER];
    soundDeviceFillQueued(out, BUFFER, 3.0 * BUFFER);
    EXPECT_EQ(device.ms(), 0);  // not even the first frame is heard yet
    simulatedNow += 0.060;
    EXPECT_EQ(device.ms(), 0);
    for (int i = 0; i < 40; i++) {
        simulatedNow = 1000.0 + (i + 1) * PERIOD;
        soundDeviceFillQueued(out, BUFFER, 3.0 * BUFFER);
    }
    // 41 buffers handed over, this one and the three before it not yet heard.
    EXPECT_EQ(device.ms(), soundFramesToMillis(37.0 * BUFFER));
    simulatedNow += 2 * PERIOD;
    EXPECT_EQ(device.ms(), soundFramesToMillis(39.0 * BUFFER));
}

// A sound server's latency readings wobble, come with callbacks in bursts, and change for good
// (a stream moved to a slower device). The clock follows the change within half a second or so
// and never goes back; while the latency holds it never stands still and is right to the ms.
TEST(ClockSimulated, LatencyReadingsAreFilteredAndNeverTakeTheClockBack) {
    SimulatedDevice device("tests/fixtures/audio/long30.mp3", 0);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wobble(-88.0, 88.0);  // +-2 ms
    int16_t out[2 * 4 * BUFFER];
    double latency = 1764.0;  // 40 ms
    int last = -1, longestStill = 0, still = 0;
    std::vector<double> errors;
    for (int burst = 0; burst < 300; burst++) {
        if (burst == 100) latency = 8820.0;  // 200 ms from here on
        if (burst == 200) latency = 882.0;   // 20 ms from here on
        // Four buffers at once, every four periods, as a server with big blocks asks for them.
        for (int i = 0; i < 4; i++)
            soundDeviceFillQueued(out + 2 * i * BUFFER, BUFFER, latency + i * BUFFER + wobble(random));
        double burstStart = simulatedNow;
        long handed = soundStreamClock(device.stream).endFrame;
        for (double t = 0; t < 4 * PERIOD; t += 0.001) {
            simulatedNow = burstStart + t;
            int ms = device.ms();
            ASSERT_GE(ms, last) << "burst " << burst;
            still = ms == last ? still + 1 : 0;
            last = ms;
            // A longer latency holds the music back for real: the clock waits with it at first.
            if (burst % 100 <= 20) continue;
            longestStill = std::max(longestStill, still);
            // Where the music really is: what was handed over less what is in front of it.
            double truth = (handed - 4 * BUFFER - latency + t * SOUND_RATE) * 1000.0 / SOUND_RATE;
            errors.push_back(ms - truth);
        }
        simulatedNow = burstStart + 4 * PERIOD;
    }
    EXPECT_LE(longestStill, 2);
    double worst = 0;
    for (double e : errors) worst = std::max(worst, std::abs(e));
    EXPECT_LT(worst, 3.0);
}

// Readings 10 ms apart differ by 10 ms of music, to the ms: the clock moves between
// callbacks, it does not step by whole buffers.
TEST(ClockSimulated, PlayingIsSmoothAndOneBufferBehindTheDevice) {
    SimulatedDevice device("tests/fixtures/short.mp3", 0);
    double start = simulatedNow;
    std::vector<int> readings = device.run(2.5, 0.010);
    ASSERT_GT(readings.size(), 240u);
    for (size_t i = 1; i < readings.size(); i++) {
        EXPECT_GE(readings[i] - readings[i - 1], 9) << i;
        EXPECT_LE(readings[i] - readings[i - 1], 11) << i;
    }
    double expected = (simulatedNow - start) * 1000.0 - PERIOD * 1000.0;
    EXPECT_NEAR(device.ms(), expected, 24.0);
    EXPECT_EQ(SimulatedDevice::ends, 0);
    // The device got the music from the start, without gaps or repeats.
    std::vector<int16_t> pcm = pcmOf(device.stream);
    ASSERT_LE(device.heard.size(), pcm.size());
    EXPECT_TRUE(std::equal(device.heard.begin(), device.heard.end(), pcm.begin()));
}

// Callbacks come early and late (a busy machine); the music heard still never goes back.
TEST(ClockSimulated, JitteryCallbacksNeverMoveTheClockBack) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SimulatedDevice device("tests/fixtures/short.mp3", 0);
        std::vector<int> readings = device.run(2.5, 0.001, 0.008, seed);
        for (size_t i = 1; i < readings.size(); i++)
            ASSERT_GE(readings[i], readings[i - 1]) << "seed " << seed << " reading " << i;
        EXPECT_GT(readings.back(), 2400);
    }
}

TEST(ClockSimulated, LoopingWrapsWithoutAnEndNotification) {
    SimulatedDevice device("tests/fixtures/audio/cbr44.mp3", 1);  // one second long
    std::vector<int> readings = device.run(2.6, 0.010);
    int wraps = 0;
    for (size_t i = 1; i < readings.size(); i++) {
        int step = readings[i] - readings[i - 1];
        if (step < 0) {
            wraps++;
            step += 1000;
        }
        EXPECT_GE(step, 9) << i;
        EXPECT_LE(step, 11) << i;
    }
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(SimulatedDevice::ends, 0);
    std::vector<int16_t> pcm = pcmOf(device.stream);
    for (size_t i = 0; i < device.heard.size(); i++)
        ASSERT_EQ(device.heard[i], pcm[i % pcm.size()]) << i;
}

TEST(ClockSimulated, TheEndIsNotifiedOnceAfterTheLastBufferWasHeard) {
    SimulatedDevice device("tests/fixtures/audio/cbr44.mp3", 0);
    device.run(0.99, 0.010);
    EXPECT_EQ(SimulatedDevice::ends, 0);
    device.run(1.0, 0.010);
    EXPECT_EQ(SimulatedDevice::ends, 1);
    EXPECT_TRUE(SimulatedDevice::endDataWasNull);
    EXPECT_EQ(device.ms(), 1000);
    // The music, then silence.
    std::vector<int16_t> pcm = pcmOf(device.stream);
    ASSERT_GT(device.heard.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), device.heard.begin()));
    for (size_t i = pcm.size(); i < device.heard.size(); i++) ASSERT_EQ(device.heard[i], 0) << i;
}

TEST(ClockSimulated, SeeksAreExactAndClamped) {
    SimulatedDevice device("tests/fixtures/audio/cbr44.mp3", 0);
    device.run(0.2, 0.010);
    soundStreamSetTime(device.stream, 300);
    EXPECT_EQ(device.ms(), 300);
    simulatedNow += 0.005;
    EXPECT_EQ(device.ms(), 300);  // nothing new handed over yet: the music has not moved
    std::vector<int> readings = device.run(0.1, 0.010);
    EXPECT_GE(readings.front(), 300);
    EXPECT_LE(readings.back(), 300 + 110);  // the last reading may fall just after 0.1 s
    soundStreamSetTime(device.stream, -40);
    EXPECT_EQ(device.ms(), 0);
    // Past the end: the end of the stream, and the show ends even while paused.
    EXPECT_TRUE(soundSetPaused(0, 1));
    soundStreamSetTime(device.stream, 5000);
    EXPECT_EQ(device.ms(), 1000);
    EXPECT_EQ(SimulatedDevice::ends, 0);
    device.callback();
    EXPECT_EQ(SimulatedDevice::ends, 1);
    device.callback();
    EXPECT_EQ(SimulatedDevice::ends, 1);
}

TEST(ClockSimulated, PausedHoldsThePositionAndResumesFromWhatWasHeard) {
    SimulatedDevice device("tests/fixtures/audio/cbr44.mp3", 0);
    device.run(0.5, 0.010);
    int at = device.ms();
    EXPECT_TRUE(soundSetPaused(0, 1));
    std::vector<int> readings = device.run(0.3, 0.010);
    for (int r : readings) EXPECT_EQ(r, at);
    EXPECT_TRUE(soundSetPaused(0, 0));
    readings = device.run(0.2, 0.010);
    EXPECT_GE(readings.front(), at);
    EXPECT_NEAR(readings.back(), at + 200, 25);
}

// Read for the moment a frame will be on screen: the music heard then. Paused, nothing moves;
// a later plain reading never goes back behind a reading ahead.
TEST(ClockSimulated, ReadingAheadIsTheMusicHeardThen) {
    SimulatedDevice device("tests/fixtures/audio/cbr44.mp3", 0);
    device.run(0.5, 0.010);
    int now = device.ms();
    EXPECT_NEAR(soundStreamGetTimeAhead(device.stream, 0.040), now + 40, 1);
    EXPECT_GE(device.ms(), now + 39);  // held where the reading ahead was, not back
    device.run(0.100, 0.010);
    EXPECT_GE(device.ms(), now + 95);  // and on from there once the music catches up
    EXPECT_LE(device.ms(), now + 125);
    EXPECT_EQ(soundStreamGetTimeAhead(device.stream, 5.0), 1000);  // not past the end
    soundStreamSetTime(device.stream, 300);
    EXPECT_TRUE(soundSetPaused(0, 1));
    EXPECT_EQ(soundStreamGetTimeAhead(device.stream, 0.040), 300);
}
