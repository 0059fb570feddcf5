// SDL events turned into the window messages and key codes that the window procedure handles,
// and the stop signals (process.cpp) handed over as a close.
#include <SDL.h>

#include "platform/local.h"
#include "platform/platform.h"

// Our own event type, so a posted quit never looks like SDL's SDL_QUIT.
static Uint32 quitEvent;

static Uint32 quitEventType() {
    if (!quitEvent) quitEvent = SDL_RegisterEvents(1);
    return quitEvent;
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

void platformSleep(int milliseconds) { SDL_Delay((Uint32)milliseconds); }
