// Frame composition: the scene is drawn off screen, blurred, turned into outlines, shrunk into
// a chain of glow levels, and the outlines plus six glow levels are composited on the window.
#include "audio/audio.h"
#include "demo/local.h"
#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"

const Color4 outlineColour = {0.5f, 0.5f, 0.6f, 1.0f};
static const Color4 white = {1.0f, 1.0f, 1.0f, 1.0f};
static const Color4 glowColour = {0.4f, 0.4f, 0.4f, 1.0f};

void drawFrame(float t) {
    pushRenderTarget(sceneTarget);
    if (t < 0) resetRenderState(&clearOnlyColor);
    else renderScene(t);
    popRenderTarget();

    float fadeOut = easeCos(sectionStart[SECTION_FADE] + 1 - t);
    pushRenderTarget(blurTarget);
    blurPass(sceneTarget, &white, 1.0f);
    popRenderTarget();

    pushRenderTarget(glowChain[0]);
    outlinePass(blurTarget, 1.0f, 0.0f, fadeOut, 0.0f, &outlineColour);
    popRenderTarget();

    // The seventh level is never composited, so it is not filled either.
    for (int k = 0; k < 6; k++) {
        pushRenderTarget(glowChain[k + 1]);
        downsamplePass(glowChain[k], &white);
        popRenderTarget();
    }

    resetRenderState(&clearOnlyColor);
    glColor4f(1, 1, 1, 1);
    drawRenderTarget(glowChain[0], &white, 0);
    for (int k = 1; k <= 6; k++) drawRenderTarget(glowChain[k], &glowColour, RF_BLEND_ADD | RF_NO_DEPTH);
}

void composeFrame(float t) {
    analyseAudio();
    drawFrame(t);
}
