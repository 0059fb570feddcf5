// Shared test support: a real GL context off screen, a recorder for fatal errors and warnings,
// and the few operating-system services the tests need, the same on every system.
#pragma once
#include <memory>
#include <string>
#include <vector>

// Creates (once per process) a hidden window with a compatibility GL context through the
// platform layer (on Linux SDL's off-screen driver, unless SDL_VIDEODRIVER names another),
// makes it current and loads every program-loaded entry point. Later calls make it current again.
// displaySettings gets the window's size with letterbox scale 1.
// The window's surface is TEST_SURFACE_SIZE square; width x height is the part a test uses.
enum { TEST_SURFACE_SIZE = 1920 };
void glTestContext(int width = 64, int height = 64);

// While alive: fatal errors return (FUCK_VELD is set) and every message is recorded instead
// of being shown.
struct MessageRecorder {
    MessageRecorder();
    ~MessageRecorder();
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::string last() const;
};

// ---- the operating system ----

// This process's environment, which children inherit. An empty value removes the variable on
// Windows, where empty variables do not exist.
void setEnv(const std::string& name, const std::string& value);
void unsetEnv(const std::string& name);

// While alive the program sees no desktop: DISPLAY and WAYLAND_DISPLAY are unset (Linux) and
// VELD_HEADLESS is set (Windows, which always has a desktop). Children inherit that.
struct NoDesktop {
    NoDesktop();
    ~NoDesktop();

private:
    std::vector<std::pair<std::string, std::string>> saved;  // variables that were set
};

bool fileExists(const std::string& path);  // a file or a folder
bool makeDir(const std::string& path);     // false when it exists or cannot be made
std::string currentDir();
bool changeDir(const std::string& path);

// Whether a folder opens as a file for reading, so that the failure comes with the first read
// (POSIX); Windows refuses it at the opening.
extern const bool FOLDERS_OPEN_FOR_READING;

// Whether a child's GL driver reads the environment runProcess gives the child, so that
// MESA_EXTENSION_OVERRIDE can take an extension away: Mesa on Linux. Under wine the host's Mesa
// reads the Linux environment wine was started with; Windows' own drivers read no such variable.
extern const bool CHILD_GL_DRIVER_READS_ENVIRONMENT;

// While alive, no file this process writes grows past `bytes`: a full disk as the program sees
// it, writes failing with EFBIG. Where the system has no such limit (Windows) `works` is false
// and nothing changes.
struct FileSizeLimit {
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    bool works = false;

private:
    unsigned long long savedCurrent = 0, savedMaximum = 0;
};

// A new empty folder under the system's temporary folder, removed with its contents when the
// object dies.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    int signal = 0;   // the signal that ended it, 0 when it exited (never set on Windows)
    std::string out;  // on Windows with CRLF line ends made LF, as on the other systems
    std::string err;
};

// A child running argv[0] with the given extra environment ("NAME=value", or "NAME=" to unset)
// in cwd, its standard input empty and its output collected. Throws when it cannot start.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& cwd);
    ~ChildProcess();  // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running();
    // Asks the child to end the way the system asks a program to: SIGTERM on POSIX, WM_CLOSE to
    // its top-level windows on Windows (what the task manager and taskkill send). False when
    // nothing could be sent.
    bool requestTermination();
    // Waits for the end; after timeoutSeconds kills the child (status 128 + 9 on every system).
    ProcessResult wait(double timeoutSeconds);

    struct State;

private:
    std::unique_ptr<State> state;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd, double timeoutSeconds = 600);

std::string sourcePath(const std::string& relative);  // a path inside the source tree
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
