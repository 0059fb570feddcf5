// The setup dialog's user interface on Windows: template IDD_SETUP and the banner bitmap of
// veld.rc, which must be linked into the executable that shows it.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/local.h"
#include "platform/win32/resource.h"

void (*setupDialogHook)(void* dialog) = nullptr;

// Timer that hands the dialog to setupDialogHook. Timer messages come after the first paint, so
// the hook sees the dialog drawn.
enum { HOOK_TIMER = 1 };

static struct DialogState {
    const char* const* modeTexts;
    int modeCount;
    SetupAnswer* answer;
    void (*fail)(const char* message);
} dialogState;

static void paintBanner(HWND dialog) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(dialog, &paint);
    HDC memory = CreateCompatibleDC(target);
    HBITMAP banner = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_BANNER));
    if (!banner) dialogState.fail("Error 1299");
    HGDIOBJ previous = SelectObject(memory, banner);
    BITMAP size = {};
    if (!GetObjectA(banner, sizeof size, &size)) dialogState.fail("Error 8162");
    // The dialog grows with the display's scale (its font is measured in points): so does the
    // banner, which is drawn pixel for pixel at 100 %.
    int dpi = (int)win32WindowDpi(dialog);
    BOOL drawn;
    if (dpi == 96) {
        drawn = BitBlt(target, 2, 2, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(target, HALFTONE);
        SetBrushOrgEx(target, 0, 0, nullptr);
        drawn = StretchBlt(target, MulDiv(2, dpi, 96), MulDiv(2, dpi, 96), MulDiv(size.bmWidth, dpi, 96),
                           MulDiv(size.bmHeight, dpi, 96), memory, 0, 0, size.bmWidth, size.bmHeight,
                           SRCCOPY);
    }
    if (!drawn) dialogState.fail("Error 1712");
    SelectObject(memory, previous);
    DeleteDC(memory);
    if (banner) DeleteObject(banner);
    EndPaint(dialog, &paint);
}

// Appends one row whose item data is its meaning for the caller; the row's index, or -1.
static LRESULT addRow(HWND list, const char* text, int data, const char* addError,
                      const char* dataError) {
    // LB_ERR and LB_ERRSPACE are both negative.
    LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text);
    if (row < 0) {
        dialogState.fail(addError);
        return -1;
    }
    if (SendMessageA(list, LB_SETITEMDATA, (WPARAM)row, data) == LB_ERR) dialogState.fail(dataError);
    return row;
}

static void fillLists(HWND dialog) {
    HWND modes = GetDlgItem(dialog, IDC_MODES);
    if (!modes) dialogState.fail("Error 7251");
    for (int i = 0; modes && i < dialogState.modeCount; i++)
        addRow(modes, dialogState.modeTexts[i], i, "Error 5127", "Error 1189");
    if (modes && dialogState.modeCount > 0 && SendMessageA(modes, LB_SETCURSEL, 0, 0) == LB_ERR)
        dialogState.fail("Error 8812");

    static const struct {
        const char* text;
        const char* addError;
        const char* dataError;
    } aspects[3] = {{"4:3", "Error 7989", "Error 7619"},
                    {"16:10", "Error 8661", "Error 6561"},
                    {"16:9", "Error 8491", "Error 9914"}};
    HWND list = GetDlgItem(dialog, IDC_ASPECTS);
    if (!list) {
        dialogState.fail("Error 6109");
        return;
    }
    for (int i = 0; i < 3; i++) {
        LRESULT row = addRow(list, aspects[i].text, i, aspects[i].addError, aspects[i].dataError);
        if (i == 0 && (row < 0 || SendMessageA(list, LB_SETCURSEL, (WPARAM)row, 0) == LB_ERR))
            dialogState.fail("Error 1231");
    }
}

// The item data of the selected row, -1 when no row is selected.
static int selectedData(HWND dialog, int id, const char* findError, const char* dataError) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) {
        dialogState.fail(findError);
        return -1;
    }
    LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) return -1;
    LRESULT data = SendMessageA(list, LB_GETITEMDATA, (WPARAM)row, 0);
    if (data == LB_ERR) {
        dialogState.fail(dataError);
        return -1;
    }
    return (int)data;
}

static void takeAnswer(HWND dialog) {
    SetupAnswer* answer = dialogState.answer;
    answer->fullscreen = IsDlgButtonChecked(dialog, IDC_FULLSCREEN) == BST_CHECKED;
    answer->loop = IsDlgButtonChecked(dialog, IDC_LOOP) == BST_CHECKED;
    answer->antiAlias = IsDlgButtonChecked(dialog, IDC_ANTIALIAS) == BST_CHECKED;
    answer->modeItem = selectedData(dialog, IDC_MODES, "Error 9456", "Error 3256");
    answer->aspectItem = selectedData(dialog, IDC_ASPECTS, "Error 4589", "Error 6123");
}

static INT_PTR CALLBACK setupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_PAINT:
        paintBanner(dialog);
        return 0;
    case WM_INITDIALOG:
        CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
        fillLists(dialog);
        if (setupDialogHook) SetTimer(dialog, HOOK_TIMER, USER_TIMER_MINIMUM, nullptr);
        // Focus goes to the first tab stop, the mode list, so the arrow keys pick a mode.
        return 1;
    case WM_TIMER:
        if (wParam != HOOK_TIMER) return 0;
        KillTimer(dialog, HOOK_TIMER);
        if (setupDialogHook) setupDialogHook(dialog);
        return 1;
    case WM_COMMAND:
        // Esc arrives as IDCANCEL and is ignored with every other command: the dialog only
        // ends through Run or Exit. Enter anywhere, the lists included, is the default Run.
        switch (LOWORD(wParam)) {
        case IDC_RUN:
            takeAnswer(dialog);
            EndDialog(dialog, 1);
            break;
        case IDC_EXIT:
            EndDialog(dialog, 0);
            break;
        }
        return 1;
    case WM_DESTROY:
        EndDialog(dialog, 0);
        return 0;
    }
    return 0;
}

int platformSetupDialog(const char* const* modeTexts, int modeCount, SetupAnswer* answer,
                        void (*fail)(const char* message)) {
    dialogState = {modeTexts, modeCount, answer, fail};
    // DialogBoxParam destroys the dialog before it returns, so nothing of it is left on the
    // screen when the show's window opens.
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETUP), nullptr,
                                     setupProc, (LPARAM)&dialogState);
    if (result == -1) {
        // Most likely the program was linked without veld.rc.
        static char message[200];
        snprintf(message, sizeof message,
                 "Could not show the setup dialog (Windows error %lu); set VELD_SETUP to answer it "
                 "instead (see veld --help)",
                 GetLastError());
        fail(message);
        return 0;
    }
    return result == 1;
}
