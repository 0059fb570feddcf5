// veld.exe started from a console, as from a prompt, directly and through veld.com: Ctrl+C and
// Ctrl+Break end the show as a closed window does, with status 0. The test shares its console with the show and sends the
// events to every process on it, itself included, as a prompt's Ctrl+C does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/core.h"
#include "veldtest.h"

static BOOL WINAPI ignoreHere(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// A looping show of the short fixture soundtrack: it would never end by itself.
static void prepareShow(const TempDir& dir) {
    ASSERT_TRUE(makeDir(dir.file("data")));
    for (const char* name : DATA_FILES) {
        bool soundtrack = std::string(name) == SOUNDTRACK_FILE;
        std::string from = soundtrack ? "tests/fixtures/audio/cbr44.mp3" : std::string("data/") + name;
        ASSERT_TRUE(CopyFileA(sourcePath(from).c_str(), dir.file(std::string("data/") + name).c_str(), FALSE));
    }
}

TEST(Win32Console, CtrlCAndCtrlBreakEndTheShowAsAClose) {
    // A console of its own, as a prompt has: the one the test may have been started with (under
    // wine a terminal's stand-in) need not pass events on. The test's output stays where it was.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    ASSERT_TRUE(SetConsoleCtrlHandler(ignoreHere, TRUE));
    TempDir dir;
    prepareShow(dir);
    // veld.exe itself, then through veld.com as a prompt starts it: the launcher waits out the
    // event and hands on veld.exe's status.
    std::string exe = VELD_BINARY, launcher = exe.substr(0, exe.size() - 4) + ".com";
    const struct {
        std::string program;
        DWORD event;
    } cases[] = {{exe, CTRL_C_EVENT}, {launcher, CTRL_C_EVENT}, {exe, CTRL_BREAK_EVENT}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.event == CTRL_C_EVENT ? "Ctrl+C to " : "Ctrl+Break to ") + c.program);
        // Full screen: the close puts the desktop's mode back on the way out.
        ChildProcess show({c.program}, {"VELD_HEADLESS=1", "VELD_SETUP=640x480 fullscreen loop 4:3"}, dir.path);
        // The show's window, then the loading and the pause before the music.
        HWND window = nullptr;
        for (int waited = 0; waited < 60000 && !window && show.running(); waited += 100) {
            Sleep(100);
            window = FindWindowA("VELD", "VELD");
        }
        ASSERT_NE(window, nullptr) << "the show's window did not open";
        Sleep(4000);
        ASSERT_TRUE(show.running());
        if (!GenerateConsoleCtrlEvent(c.event, 0)) {
            // Wine's console sends Ctrl+C only; Windows sends both, and both take one path.
            ASSERT_EQ(c.event, (DWORD)CTRL_BREAK_EVENT) << "the console refused to send Ctrl+C";
            printf("[  NOTE    ] this console cannot send Ctrl+Break: tested with Ctrl+C only\n");
            continue;
        }
        ProcessResult result = show.wait(60);
        EXPECT_EQ(result.status, 0) << result.err;
        // Nothing went wrong on the way out, the display mode's restore included.
        EXPECT_EQ(result.err.find("Error"), std::string::npos) << result.err;
        EXPECT_EQ(FindWindowA("VELD", "VELD"), nullptr);
    }
    SetConsoleCtrlHandler(ignoreHere, FALSE);
}
