// Content loading: everything the show draws, prepared once behind the progress bar. Every
// item takes one step; with the display set-up's three the bar's 23 steps are used up exactly.
#include "demo/demo.h"
#include "geometry/geometry.h"
#include "postfx/postfx.h"
#include "render/render.h"
#include "shell/shell.h"
#include "texture/texture.h"

Texture* envTexture = nullptr;
Texture* backgroundTexture = nullptr;
Texture* spriteTexture = nullptr;
Mesh* backgroundSphere = nullptr;
RenderTarget* sceneTarget = nullptr;
RenderTarget* blurTarget = nullptr;
RenderTarget* glowChain[8];

void loadContent() {
    envTexture = createJpegTexture("data/eye_env.jpg", 1.0f, 1.0f, 1.0f, 0);
    backgroundTexture = createJpegTexture("data/bg.jpg", 1.0f, 1.0f, 1.0f, 0);
    spriteTexture = createJpegTexture("data/pallero1.jpg", 1.0f, 1.0f, 1.0f, 0);

    backgroundSphere = makeUvSphere(64, 64, 0);
    // Nothing draws these four; they are built so the loading sequence keeps its steps.
    makeClosedSphere(24, 24, 0);
    makeCube(1.0f, 0);
    makeGrid(8, 8, 10.0f, 1.0f, 10.0f, 0);
    makeTube(32, 4, 0);

    int w = displaySettings.width, h = displaySettings.height;
    sceneTarget = createRenderTarget(w, h, 0);
    blurTarget = createRenderTarget(w, h, 0);
    glowChain[0] = createRenderTarget(w, h, 0);
    for (int k = 1; k < 8; k++) {
        w = w / 2 > 1 ? w / 2 : 1;
        h = h / 2 > 1 ? h / 2 : 1;
        glowChain[k] = createRenderTarget(w, h, 0);
    }

    loadShaderEntryPoints();
    buildPostPrograms();
    drawProgressBar();

    initPointClouds();
    drawProgressBar();
}
