// The Windows back end's windows as a desktop has them (under wine on Xvfb, or on Windows): the
// drawing area is the mode's size in pixels at any scale, full screen makes way for another
// program and comes back, and the faults a driver or the display can cause are named. The
// scaled-display script runs these again with VELD_TEST_DPI=144 in a prefix scaled to 150 %.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/win32/local.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/local.h"
#include "shell/shell.h"
#include "veldtest.h"

static const char* const CAPTION = "VELD window test";

static SIZE drawingArea(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

static UINT expectedDpi() {
    const char* dpi = getenv("VELD_TEST_DPI");
    return dpi && *dpi ? (UINT)atoi(dpi) : 96;
}

// Sent messages (activation among them) reach a window only while its thread takes messages.
static void pumpUntil(bool (*done)(HWND), HWND window, int milliseconds) {
    for (int waited = 0; waited < milliseconds && !done(window); waited += 20) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(20);
    }
}

struct Win32Window : testing::Test {
    PlatformMode desktop;
    GlFormat plain = {24, 0, 16, 0};
    void SetUp() override {
        ASSERT_TRUE(platformInitVideo()) << platformError();
        ASSERT_TRUE(platformDisplayMode(0, &desktop));
    }
    // A hidden window of the back end, and its handle.
    PlatformWindow* create(int width, int height, HWND* handle) {
        PlatformWindow* window = platformCreateWindow(CAPTION, 0, 0, width, height, &plain);
        *handle = FindWindowA(nullptr, CAPTION);
        return window;
    }
};

TEST_F(Win32Window, TheDrawingAreaIsTheModeInPixelsAtAnyScale) {
    const SIZE sizes[] = {{desktop.width, desktop.height}, {320, 200}, {desktop.width / 2, desktop.height}};
    for (SIZE size : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy) + " windowed");
        HWND hwnd = nullptr;
        PlatformWindow* window = create(size.cx, size.cy, &hwnd);
        ASSERT_NE(window, nullptr) << platformError();
        ASSERT_NE(hwnd, nullptr);
        platformShowWindow(window);
        // The process is DPI aware: it sees the display's real scale, not 96 made up for it.
        EXPECT_EQ(win32WindowDpi(hwnd), expectedDpi());
        SIZE area = drawingArea(hwnd);
        EXPECT_EQ(area.cx, size.cx);
        EXPECT_EQ(area.cy, size.cy);
        platformDestroyWindow(window);
    }
    SCOPED_TRACE("full screen");
    HWND hwnd = nullptr;
    PlatformWindow* window = create(desktop.width, desktop.height, &hwnd);
    ASSERT_NE(window, nullptr) << platformError();
    ASSERT_TRUE(platformEnterFullscreen(window, &desktop)) << platformError();
    platformShowWindow(window);
    SIZE area = drawingArea(hwnd);
    EXPECT_EQ(area.cx, desktop.width);
    EXPECT_EQ(area.cy, desktop.height);
    EXPECT_TRUE(platformLeaveFullscreen(window)) << platformError();
    platformDestroyWindow(window);
}

// Alt+Tab, or a click on another monitor: the full-screen show minimises and gives the desktop
// its mode back; coming back takes the mode and the whole screen again.
TEST_F(Win32Window, FullScreenMakesWayForAnotherProgramAndComesBack) {
    HWND hwnd = nullptr;
    PlatformWindow* window = create(desktop.width, desktop.height, &hwnd);
    ASSERT_NE(window, nullptr) << platformError();
    ASSERT_TRUE(platformEnterFullscreen(window, &desktop)) << platformError();
    platformShowWindow(window);
    pumpUntil([](HWND w) { return GetForegroundWindow() == w; }, hwnd, 2000);
    ASSERT_EQ(GetForegroundWindow(), hwnd);

    // Another program's window comes to the front: a window of another thread stands in for it.
    HANDLE otherShown = CreateEventA(nullptr, TRUE, FALSE, nullptr), otherDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        HWND front = CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     200, 100, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(front);
        SetEvent(otherShown);
        while (WaitForSingleObject(otherDone, 10) == WAIT_TIMEOUT) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        DestroyWindow(front);
    });
    WaitForSingleObject(otherShown, 5000);
    pumpUntil([](HWND w) { return IsIconic(w) != 0; }, hwnd, 5000);
    EXPECT_TRUE(IsIconic(hwnd)) << "the full-screen window stayed in front of the other program";

    SetForegroundWindow(hwnd);
    ShowWindow(hwnd, SW_RESTORE);
    pumpUntil([](HWND w) { return !IsIconic(w) && GetForegroundWindow() == w; }, hwnd, 5000);
    EXPECT_FALSE(IsIconic(hwnd));
    SIZE area = drawingArea(hwnd);
    EXPECT_EQ(area.cx, desktop.width);
    EXPECT_EQ(area.cy, desktop.height);
    SetEvent(otherDone);
    other.join();
    EXPECT_TRUE(platformLeaveFullscreen(window)) << platformError();
    platformDestroyWindow(window);
    CloseHandle(otherShown);
    CloseHandle(otherDone);
}

// A mode the display refuses ends the start-up with the window message and the result's name,
// whether the display says so itself (a mode it does not have) or the result is injected.
TEST_F(Win32Window, ARefusedModeIsNamed) {
    HWND hwnd = nullptr;
    PlatformWindow* window = create(640, 480, &hwnd);
    ASSERT_NE(window, nullptr) << platformError();
    PlatformMode impossible = desktop;
    impossible.width = 12345;
    impossible.height = 678;
    EXPECT_FALSE(platformEnterFullscreen(window, &impossible));
    EXPECT_EQ(std::string(platformError()).rfind("DISP_CHANGE_", 0), 0u) << platformError();
    EXPECT_TRUE(platformLeaveFullscreen(window));  // nothing was switched: nothing to undo
    platformDestroyWindow(window);

    for (LONG result : {DISP_CHANGE_BADMODE, DISP_CHANGE_FAILED, DISP_CHANGE_RESTART}) {
        win32TestFaults.changeResult = result;
        displaySettings.modeIndex = 0;
        displaySettings.antiAlias = 0;
        MessageRecorder rec;
        ASSERT_NE(openWindow(1, 16, "VELD", 0, 0, windowProc), nullptr);
        openFinalWindow();
        win32TestFaults.changeResult = 0;
        ASSERT_FALSE(rec.errors.empty());
        EXPECT_EQ(rec.errors[0], std::string("Error occured while creating a window! (") +
                                     (result == DISP_CHANGE_BADMODE  ? "DISP_CHANGE_BADMODE"
                                      : result == DISP_CHANGE_FAILED ? "DISP_CHANGE_FAILED"
                                                                     : "DISP_CHANGE_RESTART") +
                                     ")");
        closeWindow();
    }
}

// Each in a process of its own: window classes and the chooser are taken once per process.
TEST(Win32WindowDeathTest, ATakenClassNameIsRegisterClassFailed) {
    EXPECT_EXIT(
        {
            WNDCLASSA taken = {};
            taken.lpfnWndProc = DefWindowProcA;
            taken.hInstance = GetModuleHandleA(nullptr);
            taken.lpszClassName = "VELD";
            if (!RegisterClassA(&taken)) exit(2);
            platformInitVideo();
            MessageRecorder rec;
            displaySettings.modeIndex = 0;
            PlatformWindow* window = openWindow(0, 16, "VELD", 0, 0, windowProc);
            for (const std::string& w : rec.warnings) fprintf(stderr, "warning: %s\n", w.c_str());
            exit(window ? 1 : 0);
        },
        testing::ExitedWithCode(0), "warning: RegisterClass failed");
}

// A driver without wglChoosePixelFormatARB: the warning, then the show goes on without
// multisampling in a window that still has alpha.
TEST(Win32WindowDeathTest, AMissingChooserIsWarnedAndTheShowGoesOnWithoutMultisampling) {
    EXPECT_EXIT(
        {
            win32TestFaults.hideChooser = 1;
            platformInitVideo();
            MessageRecorder rec;
            displaySettings.modeIndex = 0;
            displaySettings.fullscreen = 0;
            displaySettings.antiAlias = 1;
            if (!openWindow(0, 16, "VELD", 0, 0, windowProc)) exit(2);
            initExtensions();
            openFinalWindow();
            GLint alpha = 0;
            GLint buffers = -1;
            glGetIntegerv(GL_ALPHA_BITS, &alpha);
            glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
            for (const std::string& w : rec.warnings) fprintf(stderr, "warning: %s\n", w.c_str());
            fprintf(stderr, "errors %d, alpha %d, sample buffers %d\n", (int)rec.errors.size(), alpha, buffers);
            exit(0);
        },
        testing::ExitedWithCode(0),
        "warning: Error fetching address for wglChoosePixelFormatARB\r?\n"
        "errors 0, alpha 8, sample buffers 0");
}
