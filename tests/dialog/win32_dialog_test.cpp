// The real Win32 setup dialog, driven in-process through setupDialogHook (under wine on Xvfb, or
// on Windows): its look and defaults, what Run returns, keys through the dialog manager, what
// does and does not end it, and no window left behind. The executable must carry veld.rc.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// The numbers the dialog is known by, written out here rather than taken from resource.h so a
// renumbered control shows up.
enum {
    SETUP_DIALOG = 101,
    BANNER = 2001,
    RUN = 1001,
    EXIT = 1002,
    FULLSCREEN = 1003,
    LOOP = 1004,
    MODES = 1005,
    ASPECTS = 1006,
    ANTIALIAS = 102,
};

static std::function<void(HWND)> dialogAction;
static HWND shownDialog;
static int hookCalls;
static std::vector<std::string> failures;

static void recordFailure(const char* message) { failures.push_back(message); }

static void runAction(void* dialog) {
    hookCalls++;
    shownDialog = (HWND)dialog;
    dialogAction(shownDialog);
}

// A dialog that an action failed to end is ended (as Exit) instead of hanging the test.
static void CALLBACK endStrayDialog(HWND, UINT, UINT_PTR, DWORD) {
    ADD_FAILURE() << "the dialog was still open after 20 s";
    HWND dialog = shownDialog ? shownDialog : FindWindowA(nullptr, "ORVO");
    if (dialog) EndDialog(dialog, 0);
}

static std::string windowText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

static std::string className(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct ListRow {
    std::string text;
    LRESULT data;
};

static std::vector<ListRow> listRows(HWND dialog, int id) {
    std::vector<ListRow> rows;
    LRESULT count = SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        char text[256] = "";
        SendDlgItemMessageA(dialog, id, LB_GETTEXT, i, (LPARAM)text);
        rows.push_back({text, SendDlgItemMessageA(dialog, id, LB_GETITEMDATA, i, 0)});
    }
    return rows;
}

static LRESULT selectedRow(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
}

static void selectRow(HWND dialog, int id, int row) {
    SendDlgItemMessageA(dialog, id, LB_SETCURSEL, row, 0);
}

// A click as the mouse gives it: an auto check box toggles, a push button sends its command.
static void click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

static void postCommand(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// A key press queued for a control, so that it takes the modal loop's path through the dialog
// manager exactly as a typed key does.
static void postKey(HWND control, int key) {
    PostMessageA(control, WM_KEYDOWN, key, 1);
    PostMessageA(control, WM_KEYUP, key, 0xC0000001);
}

struct Win32SetupDialog : testing::Test {
    const char* texts[3] = {"\\\\.\\DISPLAY1: 1920 x 1200, 32 bpp 60 Hz",
                            "\\\\.\\DISPLAY1: 1280 x 720, 32 bpp 60 Hz",
                            "\\\\.\\DISPLAY1: 640 x 480, 32 bpp 75 Hz"};
    SetupAnswer answer;

    void SetUp() override {
        failures.clear();
        shownDialog = nullptr;
        hookCalls = 0;
        answer = {-9, -9, -9, -9, -9};
        setupDialogHook = runAction;
    }
    void TearDown() override {
        setupDialogHook = nullptr;
        dialogAction = nullptr;
    }
    // Shows the dialog and checks it was handed to the hook once and is gone afterwards.
    int run(int modeCount = 3) {
        UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, endStrayDialog);
        int result = platformSetupDialog(texts, modeCount, &answer, recordFailure);
        KillTimer(nullptr, watchdog);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_FALSE(shownDialog && IsWindow(shownDialog)) << "the dialog outlived the call";
        EXPECT_EQ(FindWindowA(nullptr, "ORVO"), nullptr) << "a dialog is still on the screen";
        EXPECT_EQ(failures, std::vector<std::string>{});
        return result;
    }
    void expectAnswer(int modeItem, int aspectItem, int fullscreen, int loop, int antiAlias) {
        EXPECT_EQ(answer.modeItem, modeItem);
        EXPECT_EQ(answer.aspectItem, aspectItem);
        EXPECT_EQ(answer.fullscreen, fullscreen);
        EXPECT_EQ(answer.loop, loop);
        EXPECT_EQ(answer.antiAlias, antiAlias);
    }
};

TEST_F(Win32SetupDialog, TheBannerResourceIsThe24BitPicture) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(BANNER), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    ASSERT_NE(found, nullptr) << "the executable carries no banner: is veld.rc linked in?";
    const BITMAPINFOHEADER* header = (const BITMAPINFOHEADER*)LockResource(LoadResource(nullptr, found));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 320);
    EXPECT_EQ(header->biHeight, 100);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biCompression, (DWORD)BI_RGB);
}

// The dialog as it first shows, read back from the live window; then Run with the defaults.
TEST_F(Win32SetupDialog, ShowsTheDefaultsAndRunTakesThem) {
    dialogAction = [&](HWND d) {
        EXPECT_EQ(windowText(d), "ORVO");
        LONG style = GetWindowLongA(d, GWL_STYLE), exStyle = GetWindowLongA(d, GWL_EXSTYLE);
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
        EXPECT_EQ(style & WS_SYSMENU, 0) << "a system menu brings a close box";
        EXPECT_EQ(exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), WS_EX_TOPMOST | WS_EX_TOOLWINDOW);

        // Centred on the work area.
        RECT window, work;
        GetWindowRect(d, &window);
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_NEAR(window.left + window.right, work.left + work.right, 2);
        EXPECT_NEAR(window.top + window.bottom, work.top + work.bottom, 2);

        // Tab stops decide the keyboard's path: Run is reached by Enter, not by Tab.
        struct Control {
            int id;
            const char* className;
            const char* text;
            int checked;
            int tabStop;
        } controls[] = {
            {MODES, "ListBox", "", -1, 1},        {ASPECTS, "ListBox", "", -1, 1},
            {FULLSCREEN, "Button", "Fullscreen", 1, 1}, {LOOP, "Button", "Loop", 0, 1},
            {ANTIALIAS, "Button", "Anti-alias", 0, 1},  {EXIT, "Button", "Exit", -1, 1},
            {RUN, "Button", "Run", -1, 0},
        };
        for (const Control& c : controls) {
            HWND control = GetDlgItem(d, c.id);
            ASSERT_NE(control, nullptr) << c.id;
            EXPECT_STRCASEEQ(className(control).c_str(), c.className) << c.id;
            EXPECT_EQ(windowText(control), c.text) << c.id;
            EXPECT_TRUE(IsWindowVisible(control)) << c.id;
            EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP) != 0, c.tabStop != 0) << c.id;
            if (c.checked >= 0) {
                EXPECT_EQ(IsDlgButtonChecked(d, c.id), (UINT)c.checked) << c.id;
            }
        }
        EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELRESULT(RUN, DC_HASDEFID));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, MODES)) << "the arrow keys must pick a mode at once";

        std::vector<ListRow> modes = listRows(d, MODES), aspects = listRows(d, ASPECTS);
        ASSERT_EQ(modes.size(), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(modes[i].text, texts[i]);
            EXPECT_EQ(modes[i].data, i);
        }
        const char* aspectTexts[] = {"4:3", "16:10", "16:9"};
        ASSERT_EQ(aspects.size(), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(aspects[i].text, aspectTexts[i]);
            EXPECT_EQ(aspects[i].data, i);
        }
        EXPECT_EQ(selectedRow(d, MODES), 0);
        EXPECT_EQ(selectedRow(d, ASPECTS), 0);

        // The banner sits above the lists, as painted: the window's pixels at (2, 2) are the
        // picture's, read back through the same 32-bit layout.
        for (int id : {MODES, ASPECTS}) {
            RECT list;
            GetWindowRect(GetDlgItem(d, id), &list);
            MapWindowPoints(nullptr, d, (POINT*)&list, 2);
            EXPECT_GE(list.top, 102) << "list " << id << " covers the banner";
        }
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 320;
        info.bmiHeader.biHeight = -100;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<DWORD> expected(320 * 100), painted(320 * 100);
        HDC screen = GetDC(d);
        HBITMAP banner = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(BANNER));
        ASSERT_NE(banner, nullptr);
        ASSERT_EQ(GetDIBits(screen, banner, 0, 100, expected.data(), &info, DIB_RGB_COLORS), 100);
        DeleteObject(banner);
        void* bits = nullptr;
        HBITMAP copy = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(memory, copy);
        BitBlt(memory, 0, 0, 320, 100, screen, 2, 2, SRCCOPY);
        GdiFlush();
        memcpy(painted.data(), bits, painted.size() * 4);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(copy);
        ReleaseDC(d, screen);
        int differing = 0;
        for (size_t i = 0; i < painted.size(); i++)
            differing += (painted[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF);
        EXPECT_EQ(differing, 0) << "of 32000 banner pixels differ on the screen";

        postCommand(d, RUN);
    };
    ASSERT_EQ(run(), 1);
    expectAnswer(0, 0, 1, 0, 0);
}

TEST_F(Win32SetupDialog, RunReturnsTheChosenRowsAndBoxes) {
    struct Case {
        int modeRow, aspectRow;
        int clickFullscreen, clickLoop, clickAntiAlias;
    } cases[] = {{2, 1, 1, 1, 1}, {1, 2, 0, 0, 1}, {0, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        dialogAction = [&](HWND d) {
            selectRow(d, MODES, c.modeRow);
            selectRow(d, ASPECTS, c.aspectRow);
            if (c.clickFullscreen) click(d, FULLSCREEN);
            if (c.clickLoop) click(d, LOOP);
            if (c.clickAntiAlias) click(d, ANTIALIAS);
            click(d, RUN);
        };
        ASSERT_EQ(run(), 1) << "mode row " << c.modeRow;
        expectAnswer(c.modeRow, c.aspectRow, !c.clickFullscreen, c.clickLoop, c.clickAntiAlias);
    }
}

// Typed keys: the arrows move in the focused list, Space toggles the focused box, Enter is Run
// wherever the focus is, Tab moves through the tab stops in order.
TEST_F(Win32SetupDialog, KeysPickAndEnterRuns) {
    struct Case {
        const char* name;
        int focus;
        std::vector<int> keys;
        SetupAnswer expected;
    } cases[] = {
        {"arrows in the mode list", MODES, {VK_DOWN, VK_DOWN, VK_RETURN}, {2, 0, 1, 0, 0}},
        {"arrows in the aspect list", ASPECTS, {VK_DOWN, VK_RETURN}, {0, 1, 1, 0, 0}},
        {"space on the boxes", FULLSCREEN,
         {VK_SPACE, VK_TAB, VK_SPACE, VK_TAB, VK_SPACE, VK_RETURN}, {0, 0, 0, 1, 1}},
        {"tab from the mode list", MODES,
         {VK_TAB, VK_DOWN, VK_DOWN, VK_TAB, VK_TAB, VK_SPACE, VK_RETURN}, {0, 2, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        dialogAction = [&](HWND d) {
            SetFocus(GetDlgItem(d, c.focus));
            // The keys before are handled first (as the modal loop would), so each key reaches
            // the control that has the focus by then.
            for (int key : c.keys) {
                MSG message;
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                    if (!IsDialogMessageA(d, &message)) {
                        TranslateMessage(&message);
                        DispatchMessageA(&message);
                    }
                postKey(GetFocus(), key);
            }
        };
        ASSERT_EQ(run(), 1) << c.name;
        expectAnswer(c.expected.modeItem, c.expected.aspectItem, c.expected.fullscreen,
                     c.expected.loop, c.expected.antiAlias);
    }
}

// Esc, the close request and every command but Run and Exit do nothing: the Run queued behind
// them is what ends the dialog, with the boxes as they were.
TEST_F(Win32SetupDialog, OnlyRunAndExitEndIt) {
    dialogAction = [](HWND d) {
        postKey(GetDlgItem(d, MODES), VK_ESCAPE);
        PostMessageA(d, WM_CLOSE, 0, 0);
        for (int id : {IDOK, IDCANCEL, (int)FULLSCREEN, (int)LOOP, (int)MODES, 4242}) postCommand(d, id);
        postCommand(d, RUN);
    };
    ASSERT_EQ(run(), 1);
    expectAnswer(0, 0, 1, 0, 0);

    struct Case {
        const char* name;
        void (*end)(HWND);
    } enders[] = {
        {"Exit", [](HWND d) { click(d, EXIT); }},
        {"Space on Exit", [](HWND d) {
             SetFocus(GetDlgItem(d, EXIT));
             postKey(GetDlgItem(d, EXIT), VK_SPACE);
         }},
        {"the window destroyed", [](HWND d) { DestroyWindow(d); }},
    };
    for (const Case& c : enders) {
        SetUp();
        dialogAction = [&](HWND d) {
            click(d, LOOP);
            c.end(d);
        };
        EXPECT_EQ(run(), 0) << c.name;
        expectAnswer(-9, -9, -9, -9, -9);  // nothing is stored
    }
}

// The dialog itself reports nothing for an empty selection: the caller turns -1 into its
// numbered errors.
TEST_F(Win32SetupDialog, NoSelectionGivesMinusOne) {
    for (int modeCount : {3, 0}) {
        SetUp();
        dialogAction = [&](HWND d) {
            EXPECT_EQ(listRows(d, MODES).size(), (size_t)modeCount);
            EXPECT_EQ(selectedRow(d, MODES), modeCount ? 0 : LB_ERR);
            selectRow(d, MODES, -1);
            selectRow(d, ASPECTS, -1);
            click(d, RUN);
        };
        ASSERT_EQ(run(modeCount), 1) << modeCount << " modes";
        expectAnswer(-1, -1, 1, 0, 0);
    }
}

// Not run with the others: tests/scripts/win32_dialog_keys.sh shows the dialog through this and types
// into it from outside the process, through the X server.
TEST(Win32SetupDialogTyped, DISABLED_PrintsTheAnswer) {
    const char* texts[] = {"\\\\.\\DISPLAY1: 1280 x 1024, 32 bpp 60 Hz",
                           "\\\\.\\DISPLAY1: 1024 x 768, 32 bpp 60 Hz",
                           "\\\\.\\DISPLAY1: 800 x 600, 32 bpp 60 Hz"};
    SetupAnswer answer = {-9, -9, -9, -9, -9};
    int result = platformSetupDialog(texts, 3, &answer, recordFailure);
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(FindWindowA(nullptr, "ORVO"), nullptr) << "a dialog is still on the screen";
    printf("answer: result=%d mode=%d aspect=%d fullscreen=%d loop=%d antialias=%d\n", result,
           answer.modeItem, answer.aspectItem, answer.fullscreen, answer.loop, answer.antiAlias);
    fflush(stdout);
}
