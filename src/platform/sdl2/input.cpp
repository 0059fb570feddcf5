// SDL events turned into the window messages and key codes that the window procedure handles,
// and the signals that ask the program to stop.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/local.h"

static struct {
    Uint32 quitEvent;  // our own event type, so a posted quit never looks like SDL's SDL_QUIT
    volatile sig_atomic_t stopSignal;  // a stop signal arrived and was not yet taken
    int stopPipe[2];   // written by the signal handler: wakes whoever waits in poll (the dialog)
} input = {0, 0, {-1, -1}};

static void onStopSignal(int) {
    int saved = errno;
    input.stopSignal = 1;
    if (input.stopPipe[1] >= 0 && write(input.stopPipe[1], "", 1) < 0) {
        // Full: enough wake-ups are already waiting.
    }
    errno = saved;
}

void platformInitProcess() {
    if (input.stopPipe[0] >= 0) return;
    // SDL would catch only SIGINT and SIGTERM, and only once its video runs: ours cover the
    // setup dialog and SIGHUP (a closed terminal) too, so that every stop is a normal end that
    // puts the desktop back.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (pipe2(input.stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) input.stopPipe[0] = input.stopPipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Ignored by whoever started us (nohup, a background job of a script): it stays so.
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int platformStopSignalFd() { return input.stopPipe[0]; }

int platformTakeStopSignal() {
    if (!input.stopSignal) return 0;
    input.stopSignal = 0;
    char drain[64];
    while (input.stopPipe[0] >= 0 && read(input.stopPipe[0], drain, sizeof drain) > 0) {
    }
    return 1;
}

static Uint32 quitEventType() {
    if (!input.quitEvent) input.quitEvent = SDL_RegisterEvents(1);
    return input.quitEvent;
}

static int keyCode(SDL_Keycode key) {
    switch (key) {
    case SDLK_PAUSE: return KEY_PAUSE;
    case SDLK_ESCAPE: return KEY_ESCAPE;
    case SDLK_PAGEUP: return KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
    case SDLK_HOME: return KEY_HOME;
    default: return 0;
    }
}

int platformPeekMessage(WindowMessage* message) {
    message->type = WINDOW_OTHER;
    message->key = 0;
    if (platformTakeStopSignal()) {
        message->type = WINDOW_CLOSE;
        return 1;
    }
    SDL_Event event;
    if (!SDL_WasInit(SDL_INIT_EVENTS) || SDL_PollEvent(&event) != 1) return 0;
    if (event.type == quitEventType()) {
        message->type = WINDOW_QUIT;
    } else if (event.type == SDL_KEYDOWN) {
        message->type = WINDOW_KEYDOWN;
        message->key = keyCode(event.key.keysym.sym);
    } else if (event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // The close box or the session ending: both close the window, as a stop signal does.
        message->type = WINDOW_CLOSE;
    }
    return 1;
}

void platformPostQuit() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = quitEventType();
    SDL_PushEvent(&event);
}
