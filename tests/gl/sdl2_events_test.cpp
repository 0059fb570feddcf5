// The SDL back end's messages: SDL's own events pushed into its queue come out of the shell's
// loop and of platformPeekMessage as the program's messages.
#include <SDL.h>

#include "shell_fixture.h"

TEST_F(ShellWindow, CloseThroughTheWindowProcedureEndsTheLoopWithoutAFrame) {
    ASSERT_NE(openWindow(1, 16, "VELD", 0, 0, windowProc), nullptr);
    ASSERT_TRUE(reopenWindowARB(1, 16, "VELD", 0, 0, windowProc, 0));
    drainMessages();
    // What a signal or the session's quit request delivers; the close box gives the same.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The close destroys the window, whose destruction posts the quit: the loop ends before
    // the queue ever runs dry, so no frame is drawn (there is no content to draw).
    runMainLoop();
    EXPECT_EQ(quitRequested.load(), 1);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    swapBuffers();  // nothing left to swap: harmless
}

TEST_F(ShellWindow, KeysArriveWithTheirCodes) {
    struct Case {
        SDL_Keycode sym;
        int code;
    } cases[] = {{SDLK_PAUSE, KEY_PAUSE},         {SDLK_ESCAPE, KEY_ESCAPE}, {SDLK_PAGEUP, KEY_PAGE_UP},
                 {SDLK_PAGEDOWN, KEY_PAGE_DOWN}, {SDLK_HOME, KEY_HOME},     {SDLK_a, 0}};
    for (const Case& c : cases) {
        SDL_Event key;
        SDL_zero(key);
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = c.sym;
        SDL_PushEvent(&key);
        WindowMessage m = {-1, -1};
        ASSERT_TRUE(platformPeekMessage(&m));
        EXPECT_EQ(m.type, WINDOW_KEYDOWN);
        EXPECT_EQ(m.key, c.code) << SDL_GetKeyName(c.sym);
    }
    SDL_Event up;
    SDL_zero(up);
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&up);
    WindowMessage m = {-1, -1};
    ASSERT_TRUE(platformPeekMessage(&m));
    EXPECT_EQ(m.type, WINDOW_OTHER);  // releases do nothing
}
