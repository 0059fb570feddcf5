// The render-target stack: entry 0 is the window, and the viewport always follows the entry
// on top, letterboxed to a 16:9 band on the window.
#include <cstdlib>

#include "render/glapi.h"
#include "render/local.h"
#include "render/render.h"

RenderTarget* targetStack[TARGET_STACK_SIZE];
int targetTop = 0;
RenderTarget* screenTarget = nullptr;

void initRenderTargets() {
    if (!hasExtension("GL_EXT_framebuffer_object"))
        fatalError("GL_EXT_framebuffer_object not supported, KTHXBYE!");
    loadFramebufferEntryPoints();

    screenTarget = (RenderTarget*)newRecord(sizeof(RenderTarget));
    screenTarget->fbo = 0;
    screenTarget->depthBuffer = 0;
    screenTarget->texture = 0;
    screenTarget->width = displaySettings.width;
    screenTarget->height = displaySettings.height;
    targetStack[0] = screenTarget;
}

void pushRenderTarget(RenderTarget* target) {
    if (targetTop + 1 >= TARGET_STACK_SIZE) {
        fatalError("fbo stack overflow");
        // Reached only when fatal errors return: the push is skipped, the stack is untouched.
        return;
    }
    targetTop += 1;
    targetStack[targetTop] = target;
    vgl::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->fbo);
    applyTargetViewport();
}

void popRenderTarget() {
    if (targetTop < 1) {
        fatalError("fbo stack underflow");
        return;  // as above: skipped, the screen entry stays current
    }
    targetTop -= 1;
    glFlush();
    vgl::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, targetStack[targetTop]->fbo);
    applyTargetViewport();
}

void applyTargetViewport() {
    if (targetTop < 1) {
        int w = displaySettings.width, h = displaySettings.height;
        float s = displaySettings.letterboxScale;
        glViewport(0, (int)(h * (1.0f - s) * 0.5f), w, (int)(h * s));
    } else {
        const RenderTarget* t = targetStack[targetTop];
        glViewport(0, 0, t->width, t->height);
    }
}
