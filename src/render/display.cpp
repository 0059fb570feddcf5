// The display settings, with their values before the setup dialog returns, and presenting
// finished frames in the window.
#include "platform/platform.h"
#include "render/render.h"

DisplaySettings displaySettings = {1024, 768, -1, 1, 0, 0, 1.2f, 0.75f};
PlatformWindow* presentWindow = nullptr;

void setDisplayAspect(float aspect) {
    displaySettings.aspect = aspect;
    displaySettings.letterboxScale = (float)(aspect / 1.7777777777777777);
}

void swapBuffers() {
    if (presentWindow) platformSwapWindow(presentWindow);
}
