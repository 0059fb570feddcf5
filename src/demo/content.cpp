// Content loading: everything the show draws, prepared once behind the progress bar. Every
// item takes one step; with the display set-up's three the bar's 23 steps are used up exactly.
#include <cstdio>

#include "demo/local.h"
#include "geometry/geometry.h"
#include "postfx/postfx.h"
#include "render/render.h"
#include "texture/texture.h"

Texture* envTexture = nullptr;
Texture* backgroundTexture = nullptr;
Texture* spriteTexture = nullptr;
Mesh* backgroundSphere = nullptr;
RenderTarget* sceneTarget = nullptr;
RenderTarget* blurTarget = nullptr;
RenderTarget* glowChain[8];

void glowChainSizes(int width, int height, int sizes[8][2]) {
    for (int k = 0; k < 8; k++) {
        sizes[k][0] = width;
        sizes[k][1] = height;
        width = width / 2 > 1 ? width / 2 : 1;
        height = height / 2 > 1 ? height / 2 : 1;
    }
}

static Texture* loadPhoto(const char* dataFolder, const char* name) {
    char path[1100];
    snprintf(path, sizeof path, "%s/%s", dataFolder, name);
    return createJpegTexture(path, 1.0f, 1.0f, 1.0f, 0);
}

void loadContent(const char* dataFolder) {
    envTexture = loadPhoto(dataFolder, ENVIRONMENT_PHOTO_FILE);
    backgroundTexture = loadPhoto(dataFolder, BACKGROUND_PHOTO_FILE);
    spriteTexture = loadPhoto(dataFolder, SPRITE_PHOTO_FILE);

    backgroundSphere = makeUvSphere(64, 64, 0);
    // Nothing draws these four; they are built so the loading sequence keeps its steps.
    makeClosedSphere(24, 24, 0);
    makeCube(1.0f, 0);
    makeGrid(8, 8, 10.0f, 1.0f, 10.0f, 0);
    makeTube(32, 4, 0);

    int sizes[8][2];
    glowChainSizes(displaySettings.width, displaySettings.height, sizes);
    sceneTarget = createRenderTarget(sizes[0][0], sizes[0][1], 0);
    blurTarget = createRenderTarget(sizes[0][0], sizes[0][1], 0);
    for (int k = 0; k < 8; k++) glowChain[k] = createRenderTarget(sizes[k][0], sizes[k][1], 0);

    loadShaderEntryPoints();
    buildPostPrograms();
    drawProgressBar();

    initPointClouds();
    drawProgressBar();
}
