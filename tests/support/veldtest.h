// Shared test support: a real GL context off screen, a recorder for fatal errors and warnings,
// temporary folders and child processes.
#pragma once
#include <string>
#include <vector>

// Creates (once per process) a hidden SDL window with a compatibility GL context through the
// off-screen driver, makes it current and loads every program-loaded entry point.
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

// A new empty folder under /tmp, removed with its contents when the object dies.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};
// Runs argv[0] with the given extra environment ("NAME=value", or "NAME=" to unset) in cwd.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd, double timeoutSeconds = 600);

std::string sourcePath(const std::string& relative);  // a path inside the source tree
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
