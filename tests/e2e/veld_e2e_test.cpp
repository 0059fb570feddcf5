// The real binary, headless, in a temporary folder holding a short soundtrack and the
// photographs: capture mode, the end of the show, and how it fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        mkdir(dir.file("data").c_str(), 0755);
        writeFile(dir.file("data/Vorlane.mp3"), readFile(sourcePath("tests/fixtures/short.mp3")));
        for (const char* photo : photos) {
            std::string name = std::string("data/") + photo;
            writeFile(dir.file(name), readFile(sourcePath(name)));
        }
    }
    std::string path() const { return dir.path; }
};

static std::vector<std::string> headless(std::vector<std::string> more = {}) {
    std::vector<std::string> env = {"DISPLAY=", "WAYLAND_DISPLAY=", "FUCK_VELD=", "VELD_SETUP=",
                                    "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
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
    while (access(folder.dir.file(frameName(n)).c_str(), F_OK) == 0) n++;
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
    ProcessResult a = veld({"dw"}, first, headless({"VELD_SETUP=640x480"}));
    ASSERT_EQ(a.status, 0) << a.err;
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
    mkdir(folder.dir.file("vop00000.bmp").c_str(), 0755);
    ProcessResult r = veld({"dw"}, folder, headless({"VELD_SETUP=640x480"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("VELD: Could not write vop00000.bmp: Is a directory\n"), std::string::npos) << r.err;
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
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        for (const std::string& e : headless({"VELD_SETUP=640x480 loop"})) {
            size_t eq = e.find('=');
            if (eq + 1 == e.size()) unsetenv(e.substr(0, eq).c_str());
            else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        freopen("/dev/null", "w", stderr);
        execl(VELD_BINARY, VELD_BINARY, (char*)nullptr);
        _exit(127);
    }
    // Looping, the show would never end by itself: loading, the pause, then some playing.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the looping show ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Failures, EachEndsWithStatusOneAndItsMessage) {
    struct Case {
        const char* name;
        const char* removeFile;
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {"missing photograph", "data/bg.jpg", {"VELD_SETUP=640x480"},
         "VELD: error opening file: data/bg.jpg\n"},
        {"missing soundtrack", "data/Vorlane.mp3", {"VELD_SETUP=640x480"},
         "VELD: error opening file: data/Vorlane.mp3\n"},
        {"missing extension",
         nullptr,
         {"VELD_SETUP=640x480", "MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture"},
         "VELD: Your display adapter does not support the required extension GL_ARB_multitexture!\n"},
        {"unknown setup token", nullptr, {"VELD_SETUP=640x480 huge"}, "VELD: VELD_SETUP: unknown token \"huge\". "},
        {"no display, no setup answer", nullptr, {},
         "VELD: There is no display to show the setup dialog on. Set VELD_SETUP to answer it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFolder folder;
        if (c.removeFile) unlink(folder.dir.file(c.removeFile).c_str());
        ProcessResult r = veld({"dw"}, folder, headless(c.env));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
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
