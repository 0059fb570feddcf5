// The capability checks on the first context, the entry points the program loads itself, the
// anti-alias fallback and the final window.
#include "render/glapi.h"
#include "shell/shell.h"

void initExtensions() {
    if (!hasExtension("GL_ARB_multitexture"))
        fatalError("Your display adapter does not support the required extension GL_ARB_multitexture!");
    if (!hasExtension("GL_ARB_texture_env_combine"))
        fatalError("Your display adapter does not support the required extension  "
                   "GL_ARB_texture_env_combine!");
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < 4)
        fatalErrorf("Your display adapter has only %i multitexturing units, and %i is needed", units, 4);

#define VGL_LOAD(type, name) vgl::name = (type)getProcAddress(#name);
    VGL_MULTITEXTURE_FUNCS(VGL_LOAD)
    if (!vgl::glMultiTexCoord2fARB || !vgl::glActiveTextureARB || !vgl::glClientActiveTextureARB ||
        !vgl::glMultiTexCoord3fARB || !vgl::glMultiTexCoord4fARB)
        fatalError("wglGetProcAddress error on multitexture!");
    VGL_TEXTURE3D_FUNCS(VGL_LOAD)
#undef VGL_LOAD
    if (!vgl::glTexImage3D)
        fatalError("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong "
                   "with your drivers? I need 3d textures!");

    if (displaySettings.antiAlias && !hasExtension("GL_ARB_multisample")) {
        displaySettings.antiAlias = 0;
        warning("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
    // The final pixel format needs no entry point of its own here: SDL chooses it.
    int multisample = displaySettings.antiAlias;
    if (!reopenWindowARB(displaySettings.fullscreen, 16, multisample ? "VELD (FSAA)" : "VELD", 0, 0,
                         windowProc, multisample))
        fatalError(multisample ? "Multisample init failed!" : "window init failed");
}

void checkAlphaBits() {
    GLint alpha = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    if (alpha == 0) fatalError("Failed to initialize 32bpp mode (framebuffer alpha channel is required)");
}
