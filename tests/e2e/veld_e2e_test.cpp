// The real binary, headless, in a temporary folder holding a short soundtrack and the
// photographs: capture mode, the end of the show, and how it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.h"
#include "veldtest.h"

static const char* const photos[] = {"eye_env.jpg", "bg.jpg", "pallero1.jpg"};

// A folder laid out as the program expects its working directory.
struct ShowFolder {
    TempDir dir;
    ShowFolder() {
        makeDir(dir.file("data"));
        writeFile(dir.file("data/Vorlane.mp3"), readFile(sourcePath("tests/fixtures/short.mp3")));
        for (const char* photo : photos) {
            std::string name = std::string("data/") + photo;
            writeFile(dir.file(name), readFile(sourcePath(name)));
        }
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
    EXPECT_NE(r.err.find("VELD: Could not write vop00000.bmp: " + folderWriteError() + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(countFrames(folder), 1);  // only the directory in the way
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
    struct Case {
        const char* name;
        const char* removeFile;
        const char* soundtrack;  // replaces the soundtrack
        std::vector<std::string> env;
        std::string message;
        bool throughTheDriver = false;  // the GL driver must read the child's environment
    } cases[] = {
        {"missing photograph", "data/bg.jpg", nullptr, {"VELD_SETUP=640x480"},
         "VELD: error opening file: data/bg.jpg\n"},
        {"missing soundtrack", "data/Vorlane.mp3", nullptr, {"VELD_SETUP=640x480"},
         "VELD: error opening file: data/Vorlane.mp3\n"},
        {"soundtrack that is not MP3", nullptr, "tests/fixtures/audio/notmp3.txt", {"VELD_SETUP=640x480"},
         "VELD: error decoding file: data/Vorlane.mp3 (Unknown file format)\n"},
        {"truncated soundtrack", nullptr, "tests/fixtures/audio/truncated.mp3", {"VELD_SETUP=640x480"},
         "VELD: error decoding file: data/Vorlane.mp3 (Error loading file)\n"},
        {"missing extension",
         nullptr,
         nullptr,
         {"VELD_SETUP=640x480", "MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture"},
         "VELD: Your display adapter does not support the required extension GL_ARB_multitexture!\n", true},
        {"unknown setup token", nullptr, nullptr, {"VELD_SETUP=640x480 huge"},
         "VELD: VELD_SETUP: unknown token \"huge\". "},
        {"no display, no setup answer", nullptr, nullptr, {},
         "VELD: There is no display to show the setup dialog on. Set VELD_SETUP to answer it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throughTheDriver && !CHILD_GL_DRIVER_READS_ENVIRONMENT) {
            printf("[ SKIPPED  ] %s: this GL driver cannot be told to hide an extension\n", c.name);
            continue;
        }
        ShowFolder folder;
        if (c.removeFile) std::remove(folder.dir.file(c.removeFile).c_str());
        if (c.soundtrack) writeFile(folder.dir.file("data/Vorlane.mp3"), readFile(sourcePath(c.soundtrack)));
        ProcessResult r = veld({"dw"}, folder, headless(c.env));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A soundtrack read beside the loading is still reported before the show begins.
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
