#include "veldtest.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/core.h"
#include "platform/platform.h"
#include "render/glapi.h"
#include "render/render.h"

static SDL_Window* testWindow = nullptr;
static SDL_GLContext testContext = nullptr;

void glTestContext(int width, int height) {
    if (!testContext) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        SDL_GL_LoadLibrary(nullptr);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // One surface for the whole process, larger than any test asks for: an off-screen
        // surface keeps its first size, so each test only sets the size it draws at.
        testWindow = SDL_CreateWindow("VELD test", 0, 0, TEST_SURFACE_SIZE, TEST_SURFACE_SIZE,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!testWindow) throw std::runtime_error(SDL_GetError());
        testContext = SDL_GL_CreateContext(testWindow);
        if (!testContext) throw std::runtime_error(SDL_GetError());
        loadAllEntryPoints(SDL_GL_GetProcAddress);
    }
    if (width > TEST_SURFACE_SIZE || height > TEST_SURFACE_SIZE) throw std::runtime_error("test surface too small");
    SDL_GL_MakeCurrent(testWindow, testContext);
    displaySettings.width = width;
    displaySettings.height = height;
    displaySettings.aspect = 1.7777778f;
    displaySettings.letterboxScale = 1.0f;
    displaySettings.antiAlias = 0;
}

static MessageRecorder* activeRecorder = nullptr;
static void (*hookBeforeRecorder)(int kind, const char* text) = nullptr;

static void recordMessage(int kind, const char* text) {
    if (!activeRecorder) return;
    (kind == MESSAGE_ERROR ? activeRecorder->errors : activeRecorder->warnings).push_back(text);
}

MessageRecorder::MessageRecorder() {
    activeRecorder = this;
    hookBeforeRecorder = messageHook;
    messageHook = recordMessage;
    setenv("FUCK_VELD", "1", 1);
}

MessageRecorder::~MessageRecorder() {
    unsetenv("FUCK_VELD");
    messageHook = hookBeforeRecorder;
    activeRecorder = nullptr;
}

std::string MessageRecorder::last() const { return errors.empty() ? "" : errors.back(); }

TempDir::TempDir() {
    char tmpl[] = "/tmp/veldtest.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

TempDir::~TempDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path.c_str());
}

static std::string drain(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
    return s;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd, double timeoutSeconds) {
    // Output goes to files so a chatty child never blocks on a full pipe.
    char outName[] = "/tmp/veldout.XXXXXX", errName[] = "/tmp/velderr.XXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        dup2(outFd, 1);
        dup2(errFd, 2);
        int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (eq + 1 == e.size()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    ProcessResult r;
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    r.out = drain(outFd);
    r.err = drain(errFd);
    close(outFd);
    close(errFd);
    unlink(outName);
    unlink(errName);
    return r;
}

std::string sourcePath(const std::string& relative) { return std::string(VELD_SOURCE_DIR) + "/" + relative; }

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}
