// Window messages turned into the program's own and its key codes, and the console's stop
// events handed over as a close.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/local.h"

// Messages that the window procedure turns into the program's own, waiting for
// platformPeekMessage: WM_CLOSE arrives sent, not posted, so it never passes through the queue.
enum { PENDING_SIZE = 16 };
static struct {
    WindowMessage queue[PENDING_SIZE];
    int count;
} pending;

void win32QueueClose() {
    if (pending.count < PENDING_SIZE) pending.queue[pending.count++] = WindowMessage{WINDOW_CLOSE, 0};
}

int platformPeekMessage(WindowMessage* message) {
    if (win32TakeStopRequest()) {
        *message = WindowMessage{WINDOW_CLOSE, 0};
        return 1;
    }
    if (pending.count > 0) {
        *message = pending.queue[0];
        pending.count--;
        for (int i = 0; i < pending.count; i++) pending.queue[i] = pending.queue[i + 1];
        return 1;
    }
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return 0;
    message->type = WINDOW_OTHER;
    message->key = 0;
    if (msg.message == WM_QUIT) {
        message->type = WINDOW_QUIT;
        return 1;
    }
    if (msg.message == WM_KEYDOWN) {
        message->type = WINDOW_KEYDOWN;
        // The program's key codes are the virtual key codes of these keys.
        switch (msg.wParam) {
        case VK_PAUSE: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_HOME:
            message->key = (int)msg.wParam;
            break;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return 1;
}

void platformPostQuit() { PostQuitMessage(0); }

void platformSleep(int milliseconds) { Sleep((DWORD)milliseconds); }
