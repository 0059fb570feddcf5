// The PulseAudio device against a real server: a daemon of the test's own (a null sink, its own
// runtime folder and socket, so that tests and other programs never share one), started here
// and killed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "music_fixture.h"

// libpulse makes its locks in its own thread and hands them to ours inside the library, which
// ThreadSanitizer does not see (the library is not instrumented): the first lock taken in our
// thread is reported as a race on the lock itself. Only that is let through.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:pa_mutex_lock\n"; }
#endif

namespace {

struct PulseDaemon {
    TempDir dir;
    std::string server;
    std::unique_ptr<ChildProcess> process, monitor;

    PulseDaemon() {
        server = "unix:" + dir.file("native");
        writeFile(dir.file("default.pa"),
                  "load-module module-null-sink sink_name=out\n"
                  "set-default-sink out\n"
                  "load-module module-native-protocol-unix auth-anonymous=1 socket=" + dir.file("native") + "\n");
        process.reset(new ChildProcess({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                        "--disallow-exit", "--use-pid-file=false", "--system=false",
                                        "-F", dir.file("default.pa")},
                                       environment(), dir.path));
    }
    std::vector<std::string> environment() const {
        return {"XDG_RUNTIME_DIR=" + dir.path, "PULSE_RUNTIME_PATH=" + dir.path, "HOME=" + dir.path,
                "PULSE_SERVER=" + server};
    }
    // A null sink with no stream renders silence in blocks of up to two seconds, which a new
    // stream's sound then waits behind (and the server counts); a sound card does not. A low-latency
    // recording of its monitor keeps its blocks short, as the benchmark's recording does.
    bool ready() {
        if (!within(10000, [this] { return pactl({"info"}).status == 0; })) return false;
        monitor.reset(new ChildProcess({"/usr/bin/parec", "-d", "out.monitor", "--latency-msec=10", "--raw", "/dev/null"},
                                       environment(), dir.path));
        return true;
    }
    ProcessResult pactl(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, environment(), dir.path, 20);
    }
    void kill() {
        monitor.reset();
        process->wait(0);
    }
    // The server's view of our stream: its buffer plus the sink's latency, in ms; -1 when none.
    double streamLatencyMs() {
        std::string out = pactl({"list", "sink-inputs"}).out;
        size_t buffer = out.find("Buffer Latency: "), sink = out.find("Sink Latency: ");
        if (buffer == std::string::npos || sink == std::string::npos) return -1;
        return (atof(out.c_str() + buffer + 16) + atof(out.c_str() + sink + 14)) / 1000.0;
    }
};

// The music on the daemon: SDL_AUDIODRIVER unset (set, SDL's driver plays), the daemon's socket
// as the server.
class AudioPulse : public Music {
protected:
    PulseDaemon daemon;
    void SetUp() override {
        Music::SetUp();
        ASSERT_TRUE(daemon.ready()) << "no PulseAudio daemon: " << daemon.process->wait(1).err;
        unsetEnv("SDL_AUDIODRIVER");
        setEnv("PULSE_SERVER", daemon.server);
    }
    void TearDown() override {
        Music::TearDown();
        unsetEnv("PULSE_SERVER");
    }
    // The music starts once the server plays it, as the clock knows.
    static void startLooping() {
        startMusic(fixture("short.mp3").c_str(), 118.0f, 1);
        ASSERT_TRUE(within(5000, [] { return soundStreamGetTime(musicStream) > 0; }));
    }
    // Milliseconds of music left to hear at this moment beyond the position being heard.
    static double clockLatencyMs() {
        SoundClock c = soundStreamClock(musicStream);
        double sinceFill = (soundNow() - c.callbackTime) * 1000.0;
        return (c.queuedFrames + c.latencyFrames) * 1000.0 / SOUND_RATE - sinceFill;
    }
    // The clock counts in front of what is heard what the server says it holds for our stream.
    // The server's figures change as it plays: several readings, the closest pair counts.
    void expectServerLatencyCounted() {
        double best = 1e9;
        for (int i = 0; i < 5; i++) {
            double server = daemon.streamLatencyMs();
            ASSERT_GT(server, 0) << daemon.pactl({"list", "sink-inputs"}).out;
            best = std::min(best, std::abs(server - clockLatencyMs()));
            sleepMs(50);
        }
        EXPECT_LT(best, 10.0);
    }
};

}  // namespace

// Plays through the daemon with nothing said; the clock moves with the music and counts as much
// in front of what is heard as the server says it holds for our stream.
TEST_F(AudioPulse, PlaysThroughTheServerAndCountsItsLatency) {
    testing::internal::CaptureStderr();
    startLooping();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    sleepMs(100);
    int from = soundStreamGetTime(musicStream);
    double start = soundNow();
    sleepMs(1000);
    double realMs = (soundNow() - start) * 1000.0;
    int heard = soundStreamGetTime(musicStream) - from;
    if (heard < 0) heard += soundStreamGetLengthMs(musicStream);
    // Never faster than real time; slower only while the server falls behind (a busy machine).
    EXPECT_LE(heard, realMs + 15.0);
    EXPECT_GE(heard, realMs / 2);
    expectServerLatencyCounted();
}

// The server killed mid-show: one line, then the show goes on in silence at real speed, and
// ends as it would have.
TEST_F(AudioPulse, TheServerGoingAwayLeavesASilentShowAndOneLine) {
    startMusic(fixture("audio/long30.mp3").c_str(), 118.0f, 0);
    ASSERT_TRUE(within(5000, [] { return soundStreamGetTime(musicStream) > 0; }));
    testing::internal::CaptureStderr();
    daemon.kill();
    sleepMs(300);
    int at = soundStreamGetTime(musicStream);
    sleepMs(500);
    int later = soundStreamGetTime(musicStream);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("VELD: the sound server went away (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NEAR(later - at, 500, 60);
    seekMillis(soundStreamGetLengthMs(musicStream) - 100);
    EXPECT_TRUE(within(2000, [] { return quitRequested > 0; }));
}

// No server at that address: SDL's turn, without a word from the PulseAudio attempt.
TEST_F(AudioPulse, NoServerMeansSdlPlays) {
    setEnv("PULSE_SERVER", daemon.dir.file("nothing-here"));
    testing::internal::CaptureStderr();
    startLooping();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("PulseAudio"), std::string::npos) << err;
    EXPECT_NE(musicStream, nullptr);
    EXPECT_TRUE(within(1000, [] { return soundStreamGetTime(musicStream) > 300; }));
}

// The stream moved between sinks while it plays: the server's buffering changes under it, and
// the clock, read every millisecond, never goes back and never stands still for long.
TEST_F(AudioPulse, TheClockStaysMonotonicWhileTheLatencyChanges) {
    ASSERT_EQ(daemon.pactl({"load-module", "module-null-sink", "sink_name=other"}).status, 0);
    startLooping();
    sleepMs(200);
    std::string list = daemon.pactl({"list", "short", "sink-inputs"}).out;
    std::string input = list.substr(0, list.find('\t'));
    ASSERT_FALSE(input.empty()) << list;
    int last = soundStreamGetTime(musicStream), length = soundStreamGetLengthMs(musicStream);
    double longestStill = 0, stillSince = soundNow();
    for (int move = 0; move < 6; move++) {
        daemon.pactl({"move-sink-input", input, move % 2 ? "out" : "other"});
        double until = soundNow() + 0.3;
        while (soundNow() < until) {
            int ms = soundStreamGetTime(musicStream);
            bool wrapped = ms < last && last - ms > length / 2;
            ASSERT_TRUE(ms >= last || wrapped) << last << " then " << ms;
            if (ms != last) stillSince = soundNow();
            longestStill = std::max(longestStill, soundNow() - stillSince);
            last = ms;
            sleepMs(1);
        }
    }
    EXPECT_LT(longestStill, 0.1);
}

// ALSA's default device through ALSA's PulseAudio plugin: the ALSA device plays, and what it
// holds in front (snd_pcm_delay) is what the server says it holds.
TEST_F(AudioPulse, AlsaThroughTheServerCountsWhatItHolds) {
    // ALSA reads its configuration again when the list of files changes (not when HOME does).
    writeFile(daemon.dir.file("asound.conf"), "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
    setEnv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + daemon.dir.file("asound.conf"));
    setEnv("SDL_AUDIODRIVER", "alsa");
    testing::internal::CaptureStderr();
    startLooping();
    std::string err = testing::internal::GetCapturedStderr();
    unsetEnv("ALSA_CONFIG_PATH");
    EXPECT_EQ(err, "");
    expectServerLatencyCounted();
}
