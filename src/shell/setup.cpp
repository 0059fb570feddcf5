// The setup dialog's logic: which display modes are offered, what Run stores, and the same
// answer given without a dialog through VELD_SETUP.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/platform.h"
#include "render/render.h"
#include "shell/local.h"

enum { MAX_LISTED_MODES = 512 };

static const float aspects[3] = {1.3333334f, 1.6f, 1.7777778f};
static const char* const aspectNames[3] = {"4:3", "16:10", "16:9"};

int modeIsListed(const PlatformMode* mode, int widened, int offscreen) {
    if (mode->bitsPerPixel <= 31) return 0;
    if (widened) return 1;
    // Off screen no monitor limits the size, and videos are wanted at 1440p and 2160p too.
    int maxWidth = offscreen ? 3840 : 1920, maxHeight = offscreen ? 2160 : 1200;
    return mode->width >= 640 && mode->width <= maxWidth && mode->height >= 360 && mode->height <= maxHeight;
}

int listDisplayModes(int* modeNumbers, int capacity) {
    int widened = getenv("FUCK_VELD") != nullptr, offscreen = !platformHasDesktop();
    int count = 0;
    PlatformMode mode;
    for (int i = 0; platformDisplayMode(i, &mode) && count < capacity; i++)
        if (modeIsListed(&mode, widened, offscreen)) modeNumbers[count++] = i;
    return count;
}

static void setAspect(int item) {
    if (item < 0 || item > 2) {
        fatalError("Error 9218");
        return;  // the override keeps the previous aspect
    }
    setDisplayAspect(aspects[item]);
}

// Sizes of the listed modes, for the error that lists what is accepted.
static void listSizes(const int* modeNumbers, int count, char* out, size_t size) {
    size_t used = 0;
    out[0] = 0;
    for (int i = 0; i < count && used + 24 < size; i++) {
        PlatformMode mode;
        platformDisplayMode(modeNumbers[i], &mode);
        char text[32];
        snprintf(text, sizeof text, "%dx%d", mode.width, mode.height);
        if (strstr(out, text)) continue;
        used += snprintf(out + used, size - used, "%s%s", used ? ", " : "", text);
    }
}

// Decimal digits only, no sign, and a value that fits in an int (scanf would wrap 4294967936
// round to 640). Returns the character after the digits, or null.
const char* parseWholeNumber(const char* text, int* value) {
    long long v = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) return nullptr;
    }
    *value = (int)v;
    return p > text ? p : nullptr;
}

// Index in the list of the first mode of the token's size; -1 for a size no listed mode has,
// -2 when the token is not a size.
static int findSize(const char* token, const int* modeNumbers, int count) {
    int width, height;
    const char* p = parseWholeNumber(token, &width);
    if (!p || (*p != 'x' && *p != 'X')) return -2;
    p = parseWholeNumber(p + 1, &height);
    if (!p || *p) return -2;
    for (int i = 0; i < count; i++) {
        PlatformMode mode;
        if (platformDisplayMode(modeNumbers[i], &mode) && mode.width == width && mode.height == height)
            return i;
    }
    return -1;
}

void applySetupAnswer(const char* text, const int* modeNumbers, int count) {
    // The dialog's defaults: first listed mode, full screen, no loop, no anti-aliasing, 4:3.
    int item = 0, fullscreen = 1, loop = 0, antiAlias = 0, aspect = 0;
    char* copy = strdup(text);
    for (char* token = strtok(copy, " ,\t\n"); token; token = strtok(nullptr, " ,\t\n")) {
        int found = -1;
        for (int a = 0; a < 3; a++)
            if (strcmp(token, aspectNames[a]) == 0) found = a;
        if (found >= 0) aspect = found;
        else if (strcasecmp(token, "fullscreen") == 0) fullscreen = 1;
        else if (strcasecmp(token, "windowed") == 0) fullscreen = 0;
        else if (strcasecmp(token, "loop") == 0) loop = 1;
        else if (strcasecmp(token, "antialias") == 0) antiAlias = 1;
        else {
            int size = findSize(token, modeNumbers, count);
            if (size >= 0) {
                item = size;
                continue;
            }
            char sizes[4096];
            listSizes(modeNumbers, count, sizes, sizeof sizes);
            fatalErrorf("VELD_SETUP: %s \"%s\". Accepted, separated by blanks or commas: a listed "
                        "size (%s), fullscreen or windowed, loop, antialias, 4:3, 16:10 or 16:9",
                        size == -1 ? "no listed display mode has the size" : "unknown token",
                        token, sizes);
            free(copy);
            return;
        }
    }
    free(copy);
    if (count > 0) displaySettings.modeIndex = modeNumbers[item];
    displaySettings.fullscreen = fullscreen;
    displaySettings.loop = loop;
    displaySettings.antiAlias = antiAlias;
    setAspect(aspect);
}

int runSetupDialog() {
    static int modeNumbers[MAX_LISTED_MODES];
    if (!platformInitVideo()) {
        fatalErrorf("Could not open the display (%s)", platformError());
        return 0;
    }
    int count = listDisplayModes(modeNumbers, MAX_LISTED_MODES);
    if (count == 0) fatalErrorf("Could not find any suitable display modes");

    const char* answer = getenv("VELD_SETUP");
    if (answer) {
        applySetupAnswer(answer, modeNumbers, count);
        return 1;
    }
    if (!platformHasDesktop()) {
        fatalError("There is no display to show the setup dialog on. Set VELD_SETUP to answer it, "
                   "for example VELD_SETUP=\"1280x720 16:9\" (see veld --help).");
        return 0;
    }

    static char texts[MAX_LISTED_MODES][128];
    static const char* textPointers[MAX_LISTED_MODES];
    for (int i = 0; i < count; i++) {
        PlatformMode mode;
        platformDisplayMode(modeNumbers[i], &mode);
        snprintf(texts[i], sizeof texts[i], "%s: %d x %d, %d bpp %d Hz", mode.device, mode.width,
                 mode.height, mode.bitsPerPixel, mode.refreshRate);
        textPointers[i] = texts[i];
    }
    SetupAnswer run;
    if (!platformSetupDialog(textPointers, count, &run, fatalError)) return 0;
    displaySettings.fullscreen = run.fullscreen;
    displaySettings.loop = run.loop;
    displaySettings.antiAlias = run.antiAlias;
    if (run.modeItem < 0 || run.modeItem >= count) fatalError("Error 7678");
    else displaySettings.modeIndex = modeNumbers[run.modeItem];
    if (run.aspectItem < 0) fatalError("Error 9822");
    else setAspect(run.aspectItem);
    return 1;
}
