/*
 * Implements the test support that is the same on every system: the shared GL context, the message
 * recorder, the desktop-hiding guard and file helpers, built on the per-system setEnv, unsetEnv
 * and ChildProcess. glTestContext creates its window and context on the first call and only makes
 * them current again afterwards. A MessageRecorder swaps its own function into messageHook for as
 * long as it lives.
 */
#include "veldtest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/core.h"
#include "platform/platform.h"
#include "render/render.h"

// Both are created once and kept for the whole process; testContext being null marks the first
// call.
static PlatformWindow* testWindow = nullptr;
static void* testContext = nullptr;

void glTestContext(int width, int height) {
    if (!testContext) {
        // Linux tests draw through SDL's off-screen driver unless the caller chose a driver;
        // the other systems' platform layers never read the variable.
        if (!getenv("SDL_VIDEODRIVER")) setEnv("SDL_VIDEODRIVER", "offscreen");
        // Each failure throws with the platform's message, so a test without a display fails with
        // a reason instead of crashing.
        if (!platformInitVideo()) throw std::runtime_error(platformError());
        // One surface for the whole process, larger than any test asks for: an off-screen
        // surface keeps its first size, so each test only sets the size it draws at.
        const GlFormat format = {24, 8, 16, 0};
        testWindow = platformCreateWindow("VELD test", 0, 0, TEST_SURFACE_SIZE, TEST_SURFACE_SIZE, &format);
        if (!testWindow) throw std::runtime_error(platformError());
        testContext = platformCreateContext(testWindow);
        if (!testContext) throw std::runtime_error(platformError());
        // Entry points are loaded once, right after the context first becomes current.
        loadAllEntryPoints(platformGetProcAddress);
    } else if (!platformMakeCurrent(testWindow, testContext)) {
        throw std::runtime_error(platformError());
    }
    // The size is checked after the context is current, so a throw here still leaves it usable for
    // the next test.
    if (width > TEST_SURFACE_SIZE || height > TEST_SURFACE_SIZE) throw std::runtime_error("test surface too small");
    displaySettings.width = width;
    displaySettings.height = height;
    displaySettings.aspect = 1.7777778f;
    displaySettings.letterboxScale = 1.0f;
    displaySettings.antiAlias = 0;
}

static MessageRecorder* activeRecorder = nullptr;
static void (*hookBeforeRecorder)(int kind, const char* text) = nullptr;

// Messages arriving while no recorder is alive are dropped; MESSAGE_ERROR goes to errors and every
// other kind to warnings.
static void recordMessage(int kind, const char* text) {
    if (!activeRecorder) return;
    (kind == MESSAGE_ERROR ? activeRecorder->errors : activeRecorder->warnings).push_back(text);
}

// The hook saved here is put back by the destructor, so recorders must end in the reverse order of
// their creation.
MessageRecorder::MessageRecorder() {
    activeRecorder = this;
    hookBeforeRecorder = messageHook;
    messageHook = recordMessage;
    // Per the header, with this variable set, fatal errors return to the caller instead of ending
    // the process.
    setEnv("FUCK_VELD", "1");
}

MessageRecorder::~MessageRecorder() {
    unsetEnv("FUCK_VELD");
    messageHook = hookBeforeRecorder;
    activeRecorder = nullptr;
}

// Returns only the most recent error, never a warning, and an empty string when there is none.
std::string MessageRecorder::last() const { return errors.empty() ? "" : errors.back(); }

static const char* const desktopVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "VELD_HEADLESS"};

// Only variables set at construction are saved; the destructor clears all three and then restores
// those, so one that was unset before stays unset.
NoDesktop::NoDesktop() {
    for (const char* name : desktopVariables)
        if (const char* value = getenv(name)) saved.emplace_back(name, value);
    unsetEnv("DISPLAY");
    unsetEnv("WAYLAND_DISPLAY");
    setEnv("VELD_HEADLESS", "1");
}

NoDesktop::~NoDesktop() {
    for (const char* name : desktopVariables) unsetEnv(name);
    for (const auto& variable : saved) setEnv(variable.first, variable.second);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd, double timeoutSeconds) {
    ChildProcess child(argv, env, cwd);
    return child.wait(timeoutSeconds);
}

// Joins with "/", which Windows also accepts as a separator.
std::string sourcePath(const std::string& relative) { return std::string(VELD_SOURCE_DIR) + "/" + relative; }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Truncates an existing file; binary mode keeps line ends as given, and a failed write goes
// unreported.
void writeFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}
