// Textures filled with one colour, and the two console textures made at start-up.
#include <cstdlib>

#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

// Both stay null until initTextConsole runs.
Texture* consoleTexture1 = nullptr;
Texture* consoleTexture2 = nullptr;

Texture* createSolidTexture(int width, int height, uint8_t red, uint8_t green, uint8_t blue,
                            uint8_t alpha, float scaleX, float scaleY, float scaleZ,
                            uint32_t flags) {
    // Only creation bits are stored; bindTexture ORs them in on every bind.
    uint32_t kept = flags & RF_CREATION_MASK;
    Texture* texture = (Texture*)newRecord(sizeof(Texture));
    // The count is size_t so that width*height*4 is computed without int overflow.
    size_t count = (size_t)width * height;
    uint8_t* pixels = (uint8_t*)malloc(count * 4);
    for (size_t i = 0; i < count; i++) {
        pixels[i * 4] = red;
        pixels[i * 4 + 1] = green;
        pixels[i * 4 + 2] = blue;
        pixels[i * 4 + 3] = alpha;
    }
    glGenTextures(1, &texture->glName);
    texture->width = width;
    texture->height = height;
    texture->flags = kept;
    texture->scaleX = scaleX;
    texture->scaleY = scaleY;
    texture->scaleZ = scaleZ;
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // With RF_NO_MIPMAP only level 0 exists; otherwise uploadFilteredMipmaps overwrites pixels
    // with each smaller level as it goes.
    if (kept & RF_NO_MIPMAP)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    else
        uploadFilteredMipmaps(width, height, pixels);
    drawProgressBar();
    // Freeing here is fine because glTexImage2D has already copied the texels.
    free(pixels);
    return texture;
}

void initTextConsole() {
    // Both are 128x128 transparent black with flags 0, so each gets the full filtered mipmap
    // chain.
    consoleTexture1 = createSolidTexture(128, 128, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f, 0);
    consoleTexture2 = createSolidTexture(128, 128, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f, 0);
}
