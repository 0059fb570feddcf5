// Render targets: creation with its completeness check, binding their textures and drawing
// them back over the viewport.
#include <cstdlib>

#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

RenderTarget* createRenderTarget(int width, int height, uint32_t flags) {
    RenderTarget* t = (RenderTarget*)newRecord(sizeof(RenderTarget));
    t->width = width;
    t->height = height;

    vgl::glGenFramebuffersEXT(1, &t->fbo);
    vgl::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->fbo);

    vgl::glGenRenderbuffersEXT(1, &t->depthBuffer);
    vgl::glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, t->depthBuffer);
    vgl::glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    vgl::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                      GL_RENDERBUFFER_EXT, t->depthBuffer);

    glGenTextures(1, &t->texture);
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Allocated for binds that ask for a mipmapped filter; NEAREST never samples it.
    if (!(flags & RF_NO_MIPMAP)) vgl::glGenerateMipmapEXT(GL_TEXTURE_2D);
    vgl::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                   t->texture, 0);
    checkFramebuffer();
    // The window, not the previous stack top: targets are made only while the stack is empty.
    vgl::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    drawProgressBar();
    return t;
}

const char* framebufferStatusText(unsigned status) {
    switch (status) {
    case 0x8CD6: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n";
    case 0x8CD7: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n";
    case 0x8CD9: return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n";
    case 0x8CDA: return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n";
    case 0x8CDB: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n";
    case 0x8CDC: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n";
    case 0x8CDD: return "GL_FRAMEBUFFER_UNSUPPORTED_EXT\n";
    default: return "UNKNWON\n";
    }
}

void checkFramebuffer() {
    GLenum status = vgl::glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return;
    fatalError(framebufferStatusText(status));
}

// Binds target's texture on unit (GL_TEXTURE0_ARB + n) with the sampling bits of flags.
static void bindRenderTargetTexture(RenderTarget* target, unsigned unit, uint32_t flags) {
    static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    vgl::glActiveTextureARB(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, target->texture);
    applyTextureFlags(flags);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void drawRenderTarget(RenderTarget* target, const Color4* colour, uint32_t flags) {
    pushState();
    beginScreenSpace(flags);
    resetTextureUnits();
    bindRenderTargetTexture(target, GL_TEXTURE0_ARB, flags | RF_CLAMP | RF_NO_MIPMAP);
    glColor4f(colour->r, colour->g, colour->b, colour->a);
    drawScreenQuad();
    // The texture is also rendered into; sampling it elsewhere starts from NEAREST again.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    popState();
}
