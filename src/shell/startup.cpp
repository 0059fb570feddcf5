// The program's spine: the command line, the start-up order, the one-message-or-one-frame loop,
// the window procedure with its keys, and shutdown.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/audio.h"
#include "core/core.h"
#include "demo/demo.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/local.h"
#include "texture/texture.h"

int captureMode = 0;

void commandTail(int argc, char** argv, char* tail, int size) {
    int used = 0;
    tail[0] = 0;
    for (int i = 1; i < argc; i++) {
        const char* parts[2] = {i > 1 ? " " : "", argv[i]};
        for (const char* part : parts)
            for (const char* c = part; *c && used < size - 1; c++) tail[used++] = *c;
    }
    tail[used] = 0;
}

int isCaptureTail(const char* tail) { return tail[0] == 'd' && tail[1] == 'w' && tail[2] == 0; }

void setupDisplay() {
    displaySettings.fullscreen = 1;
    displaySettings.width = 1024;
    displaySettings.height = 768;
    if (!runSetupDialog()) exit(0);
    if (!openWindow(displaySettings.fullscreen, 16, "VELD", 0, 0, windowProc))
        fatalError("Error occured while creating a window!");
    initExtensions();
    openFinalWindow();
}

void loadShow(const char* dataFolder) {
    initRenderTargets();
    checkAlphaBits();
    initTextConsole();
    createSolidTexture(1, 1, 255, 255, 255, 255, 1.0f, 1.0f, 1.0f, RF_NO_MIPMAP);
    loadContent(dataFolder);
}

void loadShowWithoutMusic(const char* dataFolder) {
    loadShow(dataFolder);
    // The pause and the music stay out; the loading ends as the pause ends it, and demo times
    // convert at the tempo startMusic would set.
    loadingDone = 1;
    tempoBpm = SOUNDTRACK_BPM;
}

// The data folder, or a fatal error that names every folder looked at.
static void findData(DataSearch* search) {
    char exeDir[1024];
    if (!platformExecutableDir(exeDir, sizeof exeDir)) exeDir[0] = 0;
    const char* named = getenv("VELD_DATA");
    if (findDataFolder(named, exeDir, search)) return;
    // With the developer override the run goes on, reading from where it always did.
    snprintf(search->folder, sizeof search->folder, "%s", named && *named ? named : "data");
    if (named && *named) {
        fatalErrorf("VELD_DATA names %s, which is not a folder", named);
        return;
    }
    char tried[sizeof search->tried + 16] = "";
    for (int i = 0; i < search->triedCount; i++) {
        size_t used = strlen(tried);
        snprintf(tried + used, sizeof tried - used, "%s%s", i ? ", " : "", search->tried[i]);
    }
    fatalErrorf("no data folder (the soundtrack and the photographs) found; looked at: %s. "
                "Run in the folder that holds data/, or set VELD_DATA to the folder", tried);
}

void startDemo() {
    DataSearch data;
    findData(&data);
    char soundtrack[sizeof data.folder + 16];
    snprintf(soundtrack, sizeof soundtrack, "%s/%s", data.folder, SOUNDTRACK_FILE);
    // Decoding the soundtrack takes about as long as loading the content; it runs beside the
    // dialog, the loading and the pause instead of after them. A file that cannot be played is
    // still reported where the music starts, at the end of the pause.
    prepareMusic(soundtrack);
    setupDisplay();
    loadShow(data.folder);
    resetRenderState(&clearOnlyColor);
    swapBuffers();
    platformSleep(2000);
    loadingDone += 1;
    resetRenderState(&clearOnlyColor);
    startMusic(soundtrack, SOUNDTRACK_BPM, displaySettings.loop);
    if (captureMode) beginCapture();
}

// Live play: a frame shows the clock read as it begins, but is seen only once drawn and swapped,
// about one frame's time later. The recent frame time, filtered (a tenth of each new one), tells
// the clock how far ahead to read. Bounded at 100 ms (10 frames per second, where the show is a
// slide show anyway): a longer frame (a stall, a window being moved) is no guide to the next.
static const double PRESENTATION_DELAY_MAX = 0.100;

static void timeLiveFrame() {
    static double last = -1.0, delay = 0.0;
    using namespace std::chrono;
    double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    if (last >= 0.0) delay += 0.1 * (fmin(now - last, PRESENTATION_DELAY_MAX) - delay);
    // A frozen frame waits on purpose: no guide either.
    last = freezeTime != 0.0f ? -1.0 : now;
    setPresentationDelay(delay);
}

// The demo time of the next frame: the capture step's in capture mode (each frame shows the next
// step of music, however long it takes to draw), else the clock's.
static float nextFrameTime() {
    if (!captureMode) timeLiveFrame();
    holdFrozenSound();  // in both modes: a frozen clock keeps its pace
    return captureMode ? captureStep() : demoTime();
}

// One frame of the show (or of the capture), then the swap.
static void runFrame() {
    composeFrame(nextFrameTime());
    if (captureMode) writeScreenshot();
    swapBuffers();
}

void runMainLoop() {
    WindowMessage message;
    while (!quitRequested) {
        if (platformPeekMessage(&message)) {
            if (message.type == WINDOW_QUIT) quitRequested += 1;
            windowProc(&message);
        } else {
            runFrame();
        }
    }
}

void shutDown() {
    endStatusLine();  // the capture's progress, when Esc ended it early
    stopMusic();
    closeWindow();
}

KeyEffect keyEffect(int key, float freeze, float (*now)()) {
    KeyEffect effect = {freeze, 0, 0.0f, 0};
    switch (key) {
    case KEY_PAUSE:
        // Frozen at exactly 0 reads as running, so Pause there keeps the show going.
        effect.freezeTime = freeze == 0 ? now() : 0;
        break;
    case KEY_ESCAPE:
        effect.quit = 1;
        break;
    case KEY_PAGE_UP:
    case KEY_PAGE_DOWN: {
        float step = key == KEY_PAGE_UP ? -1.0f : 1.0f;
        if (freeze != 0) {
            effect.freezeTime = nudgeFreezeTime(freeze, step / 256);
        } else {
            effect.seek = 1;
            effect.seekTo = floorf(now()) + step;  // the clock clamps a seek before the start
        }
        break;
    }
    case KEY_HOME:
        effect.seek = 1;
        effect.seekTo = 0;
        break;
    }
    return effect;
}

void windowProc(const WindowMessage* message) {
    switch (message->type) {
    case WINDOW_DESTROY:
        if (!recreatingWindow) platformPostQuit();
        break;
    case WINDOW_CLOSE:
        // Closing destroys the window, and its destruction posts the quit.
        closeWindow();
        break;
    case WINDOW_KEYDOWN: {
        KeyEffect effect = keyEffect(message->key, freezeTime, demoTime);
        freezeTime = effect.freezeTime;
        if (effect.seek) {
            seekDemoTime(effect.seekTo);
            // While frozen the frozen time stands, wherever the key sent the sound.
            holdFrozenSound();
            // A jump lands where the shape left by the frames before it (the lingering shell, or
            // none yet) is that of a run from the start; live frames have no fixed rate, so the
            // capture rate stands in for them.
            beginRunAt(demoTime(), captureSettings.fps);
        }
        if (effect.quit) quitRequested += 1;
        break;
    }
    }
}
