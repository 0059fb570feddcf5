// Display modes, windows and WGL contexts on Win32, in the two rounds the program asks for: a
// first window with the system's plain pixel format, whose context loads wglChoosePixelFormatARB,
// then the final window with a pixel format chosen by attributes (alpha, depth, multisampling).
// The windows' procedure is here too; the close it receives waits in input.cpp's queue.
#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>

#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "platform/platform.h"
#include "platform/win32/local.h"

struct PlatformWindow {
    HWND hwnd;
    HDC dc;
};

static struct {
    HINSTANCE module;
    int classRegistered[2];  // "VELD" (plain format), "VELD (FSAA)" (chosen by attributes)
    int modeSwitched;        // ChangeDisplaySettingsA succeeded and has not been undone
    int switchedAway;        // ... but the viewer went to another program: the desktop's mode is back
    HWND fullscreenWindow;   // the window that switched the mode, and the mode it switched to
    DEVMODEA fullscreenMode;
    int chooserWarned;       // the missing chooser was reported
    int formatMissing;       // the last window failed because no pixel format fits
    PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat;  // from the first context
    char error[512];
} display;

Win32TestFaults win32TestFaults;

static const char* const classNames[2] = {"VELD", "VELD (FSAA)"};

static void noteError(const char* what) {
    snprintf(display.error, sizeof display.error, "%s failed (error %lu)", what,
             (unsigned long)GetLastError());
}

const char* platformError() { return display.error; }

int platformHasDesktop() {
    // Windows always has a desktop; VELD_HEADLESS says no one is there to click a box or a
    // dialog (tests, scripted captures).
    const char* headless = getenv("VELD_HEADLESS");
    return !(headless && *headless);
}

int platformInitVideo() {
    display.module = GetModuleHandleA(nullptr);
    return 1;
}

int platformDisplayMode(int index, PlatformMode* mode) {
    if (index < 0) return 0;
    DEVMODEA dm;
    ZeroMemory(&dm, sizeof dm);
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsA(nullptr, (DWORD)index, &dm)) return 0;
    ZeroMemory(mode, sizeof *mode);
    snprintf(mode->device, sizeof mode->device, "%s", (const char*)dm.dmDeviceName);
    mode->width = (int)dm.dmPelsWidth;
    mode->height = (int)dm.dmPelsHeight;
    mode->bitsPerPixel = (int)dm.dmBitsPerPel;
    mode->refreshRate = (int)dm.dmDisplayFrequency;
    return 1;
}

// ---- scaling ----
// The program declares itself per-monitor DPI aware (veld.manifest): its windows are measured in
// real pixels, and the frame around a drawing area has the size of the monitor's scale. The
// per-monitor calls exist from Windows 10 1607 on; before that the system's DPI is the only one.

static FARPROC user32Entry(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 ? GetProcAddress(user32, name) : nullptr;
}

UINT win32WindowDpi(HWND window) {
    typedef UINT(WINAPI * DpiForWindow)(HWND);
    static DpiForWindow dpiForWindow = (DpiForWindow)(void*)user32Entry("GetDpiForWindow");
    UINT dpi = dpiForWindow ? dpiForWindow(window) : 0;
    if (dpi) return dpi;
    HDC dc = GetDC(window);
    int logical = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(window, dc);
    return logical > 0 ? (UINT)logical : 96;
}

// Sizes a framed window so that its drawing area is exactly width x height pixels, whatever the
// theme's frame and caption measure at this dpi; moves it to (x, y) unless move is 0.
static void fitFrame(HWND window, int width, int height, UINT dpi, int move, int x, int y) {
    typedef BOOL(WINAPI * AdjustForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static AdjustForDpi adjustForDpi = (AdjustForDpi)(void*)user32Entry("AdjustWindowRectExForDpi");
    DWORD style = (DWORD)GetWindowLongPtrA(window, GWL_STYLE);
    DWORD extended = (DWORD)GetWindowLongPtrA(window, GWL_EXSTYLE);
    RECT frame = {0, 0, width, height};
    if (!(adjustForDpi ? adjustForDpi(&frame, style, FALSE, extended, dpi)
                       : AdjustWindowRectEx(&frame, style, FALSE, extended)))
        return;
    SetWindowPos(window, nullptr, x, y, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (move ? 0 : SWP_NOMOVE));
}

// A full-screen show gives the desktop back while the viewer is in another program (Alt+Tab, a
// click on another monitor) and takes its mode again on the way back, as full-screen programs on
// Windows do. Unattended (VELD_HEADLESS) no viewer leaves: another program's window taking the
// focus does not stop a scripted capture from reading its frames.
static void followActivation(HWND window, int active) {
    if (!display.modeSwitched || window != display.fullscreenWindow || !platformHasDesktop()) return;
    if (!active && !display.switchedAway) {
        display.switchedAway = 1;
        ChangeDisplaySettingsA(nullptr, 0);
        ShowWindow(window, SW_MINIMIZE);
    } else if (active && display.switchedAway) {
        display.switchedAway = 0;
        ChangeDisplaySettingsA(&display.fullscreenMode, CDS_FULLSCREEN);
        ShowWindow(window, SW_RESTORE);
        SetWindowPos(window, HWND_TOP, 0, 0, (int)display.fullscreenMode.dmPelsWidth,
                     (int)display.fullscreenMode.dmPelsHeight, SWP_NOACTIVATE);
    }
}

// ---- the window procedure ----

static LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The shell closes the window itself; its destruction then ends the show.
        win32QueueClose();
        return 0;
    case WM_SYSCOMMAND:
        // No screen saver or monitor power-down in the middle of the show.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
        break;
    case WM_GETMINMAXINFO:
        // A window whose drawing area is the whole desktop's mode is larger than the screen by
        // its frame; the system's default limit would cut the difference off the picture.
        ((MINMAXINFO*)lParam)->ptMaxTrackSize.x = 32767;
        ((MINMAXINFO*)lParam)->ptMaxTrackSize.y = 32767;
        return 0;
    case WM_ACTIVATEAPP:
        followActivation(hwnd, wParam != 0);
        break;
    case 0x02E0: {  // WM_DPICHANGED: moved to a monitor of another scale; the picture keeps its size
        if (!(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CAPTION)) return 0;
        RECT client, *suggested = (RECT*)lParam;
        GetClientRect(hwnd, &client);
        fitFrame(hwnd, client.right, client.bottom, HIWORD(wParam), 1, suggested->left, suggested->top);
        return 0;
    }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- windows ----

static int registerClass(int which) {
    if (display.classRegistered[which]) return 1;
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;  // 0 once the window goes full screen
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = display.module;
    wc.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = classNames[which];
    if (!RegisterClassA(&wc)) {
        noteError("RegisterClass");
        return 0;
    }
    display.classRegistered[which] = 1;
    return 1;
}

// The descriptor both rounds hand to SetPixelFormat; the first round also chooses with it.
static PIXELFORMATDESCRIPTOR legacyDescriptor(const GlFormat* format) {
    PIXELFORMATDESCRIPTOR pfd;
    ZeroMemory(&pfd, sizeof pfd);
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = (BYTE)format->colorBits;
    pfd.cAlphaBits = (BYTE)format->alphaBits;
    pfd.cDepthBits = (BYTE)format->depthBits;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Without the attribute chooser a format with alpha is looked for among all the driver offers:
// ChoosePixelFormat may treat alpha as a wish only (wine's does). The accelerated one with the
// fewest bits beyond those asked for; 0 when none has them.
static int describedPixelFormat(HDC dc, const GlFormat* format) {
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    PIXELFORMATDESCRIPTOR pfd;
    int count = DescribePixelFormat(dc, 1, sizeof pfd, &pfd), best = 0, bestExtra = 0;
    for (int i = 1; i <= count; i++) {
        if (!DescribePixelFormat(dc, i, sizeof pfd, &pfd)) continue;
        if ((pfd.dwFlags & needed) != needed || (pfd.dwFlags & PFD_GENERIC_FORMAT) ||
            pfd.iPixelType != PFD_TYPE_RGBA || pfd.cColorBits < format->colorBits ||
            pfd.cAlphaBits < format->alphaBits || pfd.cDepthBits < format->depthBits)
            continue;
        int extra = pfd.cColorBits - format->colorBits + pfd.cAlphaBits - format->alphaBits +
                    pfd.cDepthBits - format->depthBits + pfd.cStencilBits + pfd.cAccumBits;
        if (!best || extra < bestExtra) best = i, bestExtra = extra;
    }
    return best;
}

static int choosePixelFormat(HDC dc, const GlFormat* format, int useAttributes) {
    PIXELFORMATDESCRIPTOR pfd = legacyDescriptor(format);
    if (!useAttributes) return format->alphaBits ? describedPixelFormat(dc, format) : ChoosePixelFormat(dc, &pfd);
    int attributes[] = {
        WGL_DRAW_TO_WINDOW_ARB, 1,
        WGL_SUPPORT_OPENGL_ARB, 1,
        WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
        WGL_COLOR_BITS_ARB, format->colorBits,
        WGL_ALPHA_BITS_ARB, format->alphaBits,
        WGL_DEPTH_BITS_ARB, format->depthBits,
        WGL_STENCIL_BITS_ARB, 0,
        WGL_DOUBLE_BUFFER_ARB, 1,
        WGL_SAMPLE_BUFFERS_ARB, format->samples ? 1 : 0,
        WGL_SAMPLES_ARB, format->samples,
        0, 0,
    };
    if (!format->samples) attributes[16] = attributes[17] = attributes[18] = attributes[19] = 0;
    const float noFloats[2] = {0, 0};
    int found = 0;
    UINT count = 0;
    if (!display.choosePixelFormat(dc, attributes, noFloats, 1, &found, &count) || count == 0) return 0;
    return found;
}

// Programs that make their one context directly (tools, tests) want alpha from the start: a
// throwaway window with the plain format hands out the chooser, as the show's first window does.
static void loadChooser() {
    GlFormat plain = {24, 0, 16, 0};
    PlatformWindow* window = platformCreateWindow("VELD", 0, 0, 64, 64, &plain);
    if (!window) return;
    void* context = platformCreateContext(window);
    if (context) platformDeleteContext(context);
    platformDestroyWindow(window);
}

PlatformWindow* platformCreateWindow(const char* caption, int x, int y, int width, int height,
                                     const GlFormat* format) {
    int wantsChooser = format->alphaBits > 0 || format->samples > 0;
    if (wantsChooser && !display.choosePixelFormat && !display.chooserWarned) loadChooser();
    display.formatMissing = 0;
    // Without the chooser only the plain format can be had, and multisampling cannot.
    int useAttributes = display.choosePixelFormat && wantsChooser;
    // Without the chooser (reported when the first context could not load it) multisampling
    // cannot be asked for: the show goes on without it, as on a driver without GL_ARB_multisample.
    GlFormat reachable = *format;
    if (!display.choosePixelFormat) reachable.samples = 0;
    format = &reachable;
    int which = useAttributes ? 1 : 0;
    // Created hidden, as on every system: the caller shows it once its display mode is set.
    HWND hwnd = registerClass(which)
                    ? CreateWindowExA(0, classNames[which], caption, WS_CAPTION | WS_SYSMENU, x, y,
                                      width, height, nullptr, nullptr, display.module, nullptr)
                    : nullptr;
    if (!hwnd) {
        if (display.classRegistered[which]) noteError("CreateWindowEx");
        warning("RegisterClass failed");
        return nullptr;
    }
    // Mended: a fixed frame allowance fits old themes only; Windows 10 and 11 frames, and any
    // frame on a scaled display, would take rows and columns off the picture.
    fitFrame(hwnd, width, height, win32WindowDpi(hwnd), 0, 0, 0);
    PlatformWindow* window = (PlatformWindow*)calloc(1, sizeof(PlatformWindow));
    window->hwnd = hwnd;
    window->dc = GetDC(hwnd);
    int pixelFormat = window->dc ? choosePixelFormat(window->dc, format, useAttributes) : 0;
    PIXELFORMATDESCRIPTOR pfd = legacyDescriptor(format);
    if (!pixelFormat || !SetPixelFormat(window->dc, pixelFormat, &pfd)) {
        noteError(pixelFormat ? "SetPixelFormat" : "choosing a pixel format");
        display.formatMissing = window->dc && !pixelFormat;
        platformDestroyWindow(window);
        return nullptr;
    }
    return window;
}

static const char* changeResultName(LONG result) {
    switch (result) {
    case DISP_CHANGE_RESTART: return "DISP_CHANGE_RESTART";
    case DISP_CHANGE_BADFLAGS: return "DISP_CHANGE_BADFLAGS";
    case DISP_CHANGE_FAILED: return "DISP_CHANGE_FAILED";
    case DISP_CHANGE_BADMODE: return "DISP_CHANGE_BADMODE";
    case DISP_CHANGE_NOTUPDATED: return "DISP_CHANGE_NOTUPDATED";
    case DISP_CHANGE_BADPARAM: return "DISP_CHANGE_BADPARAM";
    // Not one of the documented results: its number is all there is to show.
    default: return nullptr;
    }
}

static void noteChangeResult(LONG result) {
    const char* name = changeResultName(result);
    if (name) snprintf(display.error, sizeof display.error, "%s", name);
    else snprintf(display.error, sizeof display.error, "result %ld", (long)result);
}

int platformFormatMissing() { return display.formatMissing; }

int platformEnterFullscreen(PlatformWindow* window, const PlatformMode* mode) {
    // The display is switched once, whatever number of windows go full screen.
    if (!display.modeSwitched) {
        DEVMODEA dm;
        ZeroMemory(&dm, sizeof dm);
        dm.dmSize = sizeof dm;
        dm.dmPelsWidth = (DWORD)mode->width;
        dm.dmPelsHeight = (DWORD)mode->height;
        dm.dmBitsPerPel = (DWORD)mode->bitsPerPixel;
        dm.dmDisplayFrequency = (DWORD)mode->refreshRate;
        dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
        LONG result = win32TestFaults.changeResult ? win32TestFaults.changeResult
                                                   : ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN);
        if (result != DISP_CHANGE_SUCCESSFUL) {
            noteChangeResult(result);
            return 0;
        }
        display.modeSwitched = 1;
        display.switchedAway = 0;
        display.fullscreenWindow = window->hwnd;
        display.fullscreenMode = dm;
    }
    SetClassLongPtrA(window->hwnd, GCL_STYLE, 0);
    SetWindowLongPtrA(window->hwnd, GWL_STYLE, WS_POPUP);
    SetWindowPos(window->hwnd, HWND_TOP, 0, 0, mode->width, mode->height,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE);
    return 1;
}

int platformLeaveFullscreen(PlatformWindow*) {
    if (!display.modeSwitched) return 1;
    display.modeSwitched = 0;
    display.fullscreenWindow = nullptr;
    // Away in another program, the desktop already has its mode.
    if (display.switchedAway) return 1;
    LONG result = ChangeDisplaySettingsA(nullptr, 0);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        noteChangeResult(result);
        return 0;
    }
    return 1;
}

void platformShowWindow(PlatformWindow* window) {
    ShowWindow(window->hwnd, SW_SHOWNORMAL);
    UpdateWindow(window->hwnd);
    SetForegroundWindow(window->hwnd);
    // A show without input would outlast the display's and the system's idle timeouts.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void platformDestroyWindow(PlatformWindow* window) {
    if (!window) return;
    if (IsWindowVisible(window->hwnd)) SetThreadExecutionState(ES_CONTINUOUS);
    if (window->dc) ReleaseDC(window->hwnd, window->dc);
    DestroyWindow(window->hwnd);
    free(window);
}

void platformShowCursor(int show) { ShowCursor(show ? TRUE : FALSE); }

// ---- GL contexts ----

void* platformCreateContext(PlatformWindow* window) {
    HGLRC context = wglCreateContext(window->dc);
    if (!context) {
        noteError("wglCreateContext");
        return nullptr;
    }
    if (!wglMakeCurrent(window->dc, context)) {
        noteError("wglMakeCurrent");
        wglDeleteContext(context);
        return nullptr;
    }
    // The final window's pixel format is chosen through this entry point, which only a current
    // context can hand out; it stays valid after that context is gone.
    if (!display.choosePixelFormat && !win32TestFaults.hideChooser)
        display.choosePixelFormat =
            (PFNWGLCHOOSEPIXELFORMATARBPROC)(void*)wglGetProcAddress("wglChoosePixelFormatARB");
    if (!display.choosePixelFormat && !display.chooserWarned) {
        display.chooserWarned = 1;
        warning("Error fetching address for wglChoosePixelFormatARB");
    }
    return context;
}

int platformMakeCurrent(PlatformWindow* window, void* context) {
    if (!wglMakeCurrent(window->dc, (HGLRC)context)) {
        noteError("wglMakeCurrent");
        return 0;
    }
    return 1;
}

void platformDeleteContext(void* context) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext((HGLRC)context);
}

void platformSwapWindow(PlatformWindow* window) { SwapBuffers(window->dc); }

void* platformGetProcAddress(const char* name) {
    // wglGetProcAddress knows the extensions only; the core 1.1 functions are opengl32's exports.
    PROC p = wglGetProcAddress(name);
    if (p == nullptr || p == (PROC)1 || p == (PROC)2 || p == (PROC)3 || p == (PROC)-1) {
        HMODULE gl = GetModuleHandleA("opengl32.dll");
        p = gl ? GetProcAddress(gl, name) : nullptr;
    }
    return (void*)p;
}
