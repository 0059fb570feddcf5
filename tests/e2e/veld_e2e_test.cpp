// The real binary, headless, in a temporary folder holding a short soundtrack and the
// photographs: capture mode, the end of the show, and how it fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "core/core.h"
#include "shell/shell.h"
#include "veldtest.h"

// The data files as the program names them, run in the folder that holds data/.
static std::string inData(const char* name) { return std::string("data/") + name; }
static const std::string soundtrackPath = inData(SOUNDTRACK_FILE);

// A folder laid out as the program expects its working directory, with a short soundtrack or,
// where a test needs the show's later patterns, the show's own.
struct ShowFolder {
    TempDir dir;
    explicit ShowFolder(const char* soundtrack = "tests/fixtures/short.mp3") {
        makeDir(dir.file("data"));
        writeFile(dir.file(soundtrackPath), readFile(sourcePath(soundtrack)));
        for (const char* name : DATA_FILES)
            if (std::string(name) != SOUNDTRACK_FILE)
                writeFile(dir.file(inData(name)), readFile(sourcePath(inData(name))));
    }
    std::string path() const { return dir.path; }
};

// No desktop: on Linux neither display variable and SDL's off-screen and silent drivers; on
// Windows VELD_HEADLESS. Each system's program ignores the other's variables.
static std::vector<std::string> headless(std::vector<std::string> more = {}) {
    std::vector<std::string> env = {"DISPLAY=", "WAYLAND_DISPLAY=", "FUCK_VELD=", "VELD_SETUP=",
                                    "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "VELD_HEADLESS=1"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

static ProcessResult veld(const std::vector<std::string>& args, const ShowFolder& folder,
                          const std::vector<std::string>& env) {
    std::vector<std::string> argv = {VELD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, env, folder.path(), 600);
}

static std::string frameName(int n) {
    char name[32];
    snprintf(name, sizeof name, "vop%05d.bmp", n);
    return name;
}

static std::string readFrame(const ShowFolder& folder, int n) { return readFile(folder.dir.file(frameName(n))); }

// Every message starts a line of its own, whatever was on stderr before it.
static void expectMessagesOnLinesOfTheirOwn(const std::string& err) {
    for (size_t at = err.find("VELD:"); at != std::string::npos; at = err.find("VELD:", at + 1))
        EXPECT_TRUE(at == 0 || err[at - 1] == '\n') << "at " << at << " of:\n" << err;
}

static int countFrames(const ShowFolder& folder) {
    int n = 0;
    while (fileExists(folder.dir.file(frameName(n)))) n++;
    return n;
}

// The soundtrack's length in ms, from the progress line's "of M:SS.mmm".
static int capturedLength(const std::string& err) {
    size_t at = err.rfind(" of ");
    int minutes = 0;
    double seconds = 0;
    if (at == std::string::npos || sscanf(err.c_str() + at, " of %d:%lf", &minutes, &seconds) != 2) return -1;
    return (int)lround(minutes * 60000 + seconds * 1000);
}

TEST(Capture, WritesEveryFortyMillisecondsOfTheSoundtrackIdenticallyEachTime) {
    ShowFolder first, second;
    // The first run with whatever sound the machine has: where that is no sound card, our one
    // line says so, and the sound system's own lines stay off stderr.
    ProcessResult a = veld({"dw"}, first, headless({"VELD_SETUP=640x480", "SDL_AUDIODRIVER="}));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err.find("ALSA lib"), std::string::npos) << a.err;
    int length = capturedLength(a.err);
    ASSERT_GT(length, 1000) << a.err;
    int expected = (length + 39) / 40;  // frame n shows n x 40 ms, for every n x 40 below the end
    EXPECT_EQ(countFrames(first), expected);
    EXPECT_NE(a.err.find("capture: frame " + std::to_string(expected - 1) + ","), std::string::npos) << a.err;

    unsigned char header[54];
    bmpHeader(header, 640, 480);
    std::string firstFile = readFile(first.dir.file(frameName(0)));
    ASSERT_EQ(firstFile.size(), 54u + 640 * 480 * 3);
    EXPECT_EQ(firstFile.substr(0, 54), std::string((char*)header, 54));

    ProcessResult b = veld({"dw"}, second, headless({"VELD_SETUP=640x480"}));
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(countFrames(second), expected);
    int differing = 0;
    for (int n = 0; n < expected; n++)
        if (readFile(first.dir.file(frameName(n))) != readFile(second.dir.file(frameName(n)))) differing++;
    EXPECT_EQ(differing, 0);
}

TEST(Capture, AFrameThatCannotBeWrittenStopsWithStatusOne) {
    ShowFolder folder;
    makeDir(folder.dir.file("vop00000.bmp"));
    ProcessResult r = veld({"dw"}, folder, headless({"VELD_SETUP=640x480"}));
    EXPECT_EQ(r.status, 1);
    // The finished frame cannot take the folder's place: EISDIR on every system.
    EXPECT_NE(r.err.find(std::string("VELD: Could not write vop00000.bmp: ") + strerror(EISDIR) + "\n"),
              std::string::npos) << r.err;
    EXPECT_EQ(countFrames(folder), 1);  // only the directory in the way
    EXPECT_FALSE(fileExists(folder.dir.file("vop00000.bmp.part")));
    expectMessagesOnLinesOfTheirOwn(r.err);
}

TEST(Capture, AFullDiskLeavesNoCutOffFrameAndSaysSoOnALineOfItsOwn) {
    ShowFolder folder;
    ProcessResult r;
    {
        FileSizeLimit full(200000);  // a 640x480 frame takes 921,654 bytes
        if (!full.works) GTEST_SKIP() << "this system cannot limit a file's size";
        r = veld({"dw"}, folder, headless({"VELD_SETUP=640x480"}));
    }
    EXPECT_EQ(r.status, 1);
    // The progress line of the frame was on screen: it is ended before the message.
    EXPECT_NE(r.err.find(" left \nVELD: Could not write vop00000.bmp: File too large\n"), std::string::npos) << r.err;
    expectMessagesOnLinesOfTheirOwn(r.err);
    EXPECT_EQ(countFrames(folder), 0);
    EXPECT_FALSE(fileExists(folder.dir.file("vop00000.bmp.part")));
}

// One frame per second of the show's own soundtrack. From frame 177 a run passes the end of the
// shell (pattern 22), whose last shape lingers for a moment, the first stars (26) and the
// galaxy (27), filling the random tables as it reaches them. Runs that begin late, at 179 (the
// lingering shell) and at 224 (pattern 27.5), and stills at those times, show the same frames.
TEST(CaptureRange, ALateStartShowsWhatARunThatCrossedTheThresholdsShows) {
    const char* track = soundtrackPath.c_str();
    ShowFolder crossing(track), lingering(track), late(track);
    auto capture = [](const ShowFolder& folder, const char* range) {
        ProcessResult r = veld({"dw"}, folder, headless({"VELD_SETUP=640x480", "VELD_FPS=1",
                                                         std::string("VELD_FRAMES=") + range}));
        EXPECT_EQ(r.status, 0) << range << "\n" << r.err;
    };
    capture(crossing, "177-226");
    capture(lingering, "179-180");
    capture(late, "224-226");
    struct Case {
        const ShowFolder& folder;
        int first, last;
    } cases[] = {{crossing, 177, 226}, {lingering, 179, 180}, {late, 224, 226}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames " << c.first << "-" << c.last);
        // Only the range, named as in a full capture.
        EXPECT_FALSE(fileExists(c.folder.dir.file(frameName(c.first - 1))));
        EXPECT_FALSE(fileExists(c.folder.dir.file(frameName(c.last + 1))));
        for (int n = c.first; n <= c.last; n++) {
            std::string frame = readFrame(c.folder, n);
            ASSERT_EQ(frame.size(), 54u + 640 * 480 * 3) << "frame " << n;
            EXPECT_TRUE(frame == readFrame(crossing, n)) << "frame " << n;
        }
    }

    // Stills at the frames' own times, in a process of their own and out of order.
    float savedTempo = tempoBpm;
    tempoBpm = SOUNDTRACK_BPM;
    std::vector<std::string> args = {VELD_STILLS, "--size", "640x480", "--aspect", "4:3", "--format", "bmp",
                                     "--fps", "1", "--data", crossing.path(), "--out", late.path()};
    const int stillFrames[] = {225, 179, 212};
    for (int n : stillFrames) {
        char t[32];
        snprintf(t, sizeof t, "%.9g", millisToPatterns(frameMillis(n, 1)));
        args.push_back(t);
    }
    tempoBpm = savedTempo;
    ProcessResult stills = runProcess(args, headless(), late.path(), 600);
    ASSERT_EQ(stills.status, 0) << stills.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = stills.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(stills.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << stills.out;
    for (size_t i = 0; i < 3; i++) {
        std::string path = lines[i].substr(lines[i].rfind(' ') + 1);
        EXPECT_TRUE(readFile(path) == readFrame(crossing, stillFrames[i])) << "frame " << stillFrames[i];
    }
}

TEST(CaptureRate, FramesFollowTheRateAndTheRangeEndsTheRun) {
    ShowFolder at25, at50;
    ProcessResult a = veld({"dw"}, at25, headless({"VELD_SETUP=640x480", "VELD_FRAMES=0-4"}));
    ASSERT_EQ(a.status, 0) << a.err;
    ProcessResult b = veld({"dw"}, at50, headless({"VELD_SETUP=640x480", "VELD_FPS=50", "VELD_FRAMES=0-8"}));
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(countFrames(at25), 5);
    EXPECT_EQ(countFrames(at50), 9);
    // Frame 2k at 50 per second shows the 40k ms that frame k at 25 per second shows.
    for (int k = 0; k <= 4; k++) EXPECT_TRUE(readFrame(at50, 2 * k) == readFrame(at25, k)) << "frame " << k;
    EXPECT_NE(b.err.find("capture: frame 8, music 0:00.160 of "), std::string::npos) << b.err;

    // Past the end the message says where the soundtrack ends at this rate.
    int length = capturedLength(b.err);
    ASSERT_GT(length, 1000) << b.err;
    ShowFolder beyond;
    ProcessResult r = veld({"dw"}, beyond, headless({"VELD_SETUP=640x480", "VELD_FPS=50", "VELD_FRAMES=100-100000"}));
    EXPECT_EQ(r.status, 1);
    int count = captureFrameCount(length, 50);
    EXPECT_NE(r.err.find("VELD: VELD_FRAMES: frames 100-100000 reach beyond the soundtrack: its 0:0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" give frames 0 to " + std::to_string(count - 1) + " at 50 frames per second\n"), std::string::npos) << r.err;
    EXPECT_EQ(countFrames(beyond), 0);
}

TEST(Show, EndsWhenTheSoundtrackEnds) {
    ShowFolder folder;
    ProcessResult r = veld({}, folder, headless({"VELD_SETUP=640x480 windowed"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(countFrames(folder), 0);  // only capture mode writes files
}

TEST(Show, ATerminationRequestClosesTheWindowAndEndsNormally) {
    ShowFolder folder;
    ChildProcess show({VELD_BINARY}, headless({"VELD_SETUP=640x480 loop"}), folder.path());
    // Looping, the show would never end by itself: loading, the pause, then some playing.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    ASSERT_TRUE(show.running()) << "the looping show ended by itself";
    ASSERT_TRUE(show.requestTermination());
    ProcessResult r = show.wait(600);
    ASSERT_EQ(r.signal, 0) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Failures, EachEndsWithStatusOneAndItsMessage) {
    const std::string background = inData(BACKGROUND_PHOTO_FILE);
    struct Case {
        const char* name;
        const char* removeFile;
        const char* soundtrack;  // replaces the soundtrack
        std::vector<std::string> env;
        std::string message;
        bool throughTheDriver = false;  // the GL driver must read the child's environment
    } cases[] = {
        {"missing photograph", background.c_str(), nullptr, {"VELD_SETUP=640x480"},
         "VELD: error opening file: " + background + "\n"},
        {"missing soundtrack", soundtrackPath.c_str(), nullptr, {"VELD_SETUP=640x480"},
         "VELD: error opening file: " + soundtrackPath + "\n"},
        {"soundtrack that is not MP3", nullptr, "tests/fixtures/audio/notmp3.txt", {"VELD_SETUP=640x480"},
         "VELD: error decoding file: " + soundtrackPath + " (Unknown file format)\n"},
        {"truncated soundtrack", nullptr, "tests/fixtures/audio/truncated.mp3", {"VELD_SETUP=640x480"},
         "VELD: error decoding file: " + soundtrackPath + " (Error loading file)\n"},
        {"missing extension",
         nullptr,
         nullptr,
         {"VELD_SETUP=640x480", "MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture"},
         "VELD: Your display adapter does not support the required extension GL_ARB_multitexture!\n", true},
        {"unknown setup token", nullptr, nullptr, {"VELD_SETUP=640x480 huge"},
         "VELD: VELD_SETUP: unknown token \"huge\". "},
        {"no display, no setup answer", nullptr, nullptr, {},
         "VELD: There is no display to show the setup dialog on. Set VELD_SETUP to answer it"},
        {"malformed range", nullptr, nullptr, {"VELD_SETUP=640x480", "VELD_FRAMES=12"},
         "VELD: VELD_FRAMES: \"12\" is not a range of frames. Accepted: FIRST-LAST"},
        {"empty range", nullptr, nullptr, {"VELD_SETUP=640x480", "VELD_FRAMES=9-3"},
         "VELD: VELD_FRAMES: \"9-3\" holds no frames: FIRST must not be above LAST"},
        {"range beyond the soundtrack", nullptr, nullptr, {"VELD_SETUP=640x480", "VELD_FRAMES=70-100"},
         "VELD: VELD_FRAMES: frames 70-100 reach beyond the soundtrack: its 0:03.050 give frames 0 to 76 at "
         "25 frames per second\n"},
        {"frame rate", nullptr, nullptr, {"VELD_SETUP=640x480", "VELD_FPS=29.97"},
         "VELD: VELD_FPS: \"29.97\" is not a frame rate. Accepted: a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throughTheDriver && !CHILD_GL_DRIVER_READS_ENVIRONMENT) {
            printf("[ SKIPPED  ] %s: this GL driver cannot be told to hide an extension\n", c.name);
            continue;
        }
        ShowFolder folder;
        if (c.removeFile) std::remove(folder.dir.file(c.removeFile).c_str());
        if (c.soundtrack) writeFile(folder.dir.file(soundtrackPath), readFile(sourcePath(c.soundtrack)));
        ProcessResult r = veld({"dw"}, folder, headless(c.env));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        expectMessagesOnLinesOfTheirOwn(r.err);
        // A soundtrack read beside the loading is still reported before the show begins.
        EXPECT_EQ(countFrames(folder), 0);
    }
}

// Data files that cannot be used end the program at once, naming the file: no hang on a pipe,
// no gigabytes for a picture that only claims to be large, no memory error for a soundtrack
// that only claims to be long.
TEST(Failures, UnusableDataFilesAreRefusedNamingThem) {
    const std::string background = inData(BACKGROUND_PHOTO_FILE), sprite = inData(SPRITE_PHOTO_FILE),
                      environment = inData(ENVIRONMENT_PHOTO_FILE);
    struct Case {
        const char* name;
        const char* file;
        std::string replacement;  // a fixture in its place; "dir" a folder, "fifo" a named pipe
        std::string message;
    } cases[] = {
        {"photograph declaring 16384x16384", background.c_str(), "tests/fixtures/jpeg/declares_16384x16384.jpg",
         "VELD: image " + background + " is 16384x16384 pixels: too large to load (its texture would take 1024 MiB, "
         "at most 128 MiB)\n"},
        {"progressive photograph", sprite.c_str(), "tests/fixtures/jpeg/progressive_cmyk_8192x4096.jpg",
         "VELD: error decoding JPEG file " + sprite + ": it needs more than 256 MiB of memory to decode\n"},
        {"soundtrack claiming four billion frames", soundtrackPath.c_str(), "tests/fixtures/audio/claims_4g_frames.mp3",
         "VELD: error decoding file: " + soundtrackPath + " (Error loading file)\n"},
        {"folder for a photograph", environment.c_str(), "dir",
         "VELD: error opening file: " + environment + " (a folder, not a file)\n"},
        {"named pipe for the soundtrack", soundtrackPath.c_str(), "fifo",
         "VELD: error opening file: " + soundtrackPath + " (a named pipe, not a file)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFolder folder;
        std::string path = folder.dir.file(c.file);
        std::remove(path.c_str());
        if (c.replacement == "dir") {
            ASSERT_TRUE(makeDir(path));
        } else if (c.replacement == "fifo") {
            if (!makeNamedPipe(path)) {
                printf("[ SKIPPED  ] %s: this system has no named pipes\n", c.name);
                continue;
            }
        } else {
            writeFile(path, readFile(sourcePath(c.replacement)));
        }
        // A pipe nobody writes to would hold the program forever: the timeout only ends a hang.
        ProcessResult r = runProcess({VELD_BINARY, "dw"}, headless({"VELD_SETUP=640x480"}), folder.path(), 120);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(countFrames(folder), 0);
    }
}

TEST(Help, PrintsTheUsageAndExitsZero) {
    ShowFolder folder;
    for (const char* flag : {"--help", "-h"}) {
        ProcessResult r = veld({flag}, folder, headless());
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.out, usageText) << flag;
        EXPECT_EQ(r.err, "") << flag;
    }
}
