// The capability checks on the first context, the entry points the program loads itself and
// the anti-alias fallback.
#include "render/glapi.h"
#include "render/render.h"
#include "shell/local.h"

void initExtensions() {
    if (!hasExtension("GL_ARB_multitexture"))
        fatalError("Your display adapter does not support the required extension GL_ARB_multitexture!");
    if (!hasExtension("GL_ARB_texture_env_combine"))
        fatalError("Your display adapter does not support the required extension  "
                   "GL_ARB_texture_env_combine!");
    // Starting at 0 means a query that writes nothing also fails the check for at least 4 units.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < 4)
        fatalErrorf("Your display adapter has only %i multitexturing units, and %i is needed", units, 4);

    loadMultitextureEntryPoints();
    loadTexture3DEntryPoints();

    // Missing multisampling only turns anti-aliasing off, so openFinalWindow then asks for no
    // multisample buffers and uses the plain caption.
    if (displaySettings.antiAlias && !hasExtension("GL_ARB_multisample")) {
        displaySettings.antiAlias = 0;
        warning("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
}

void checkAlphaBits() {
    // Starting at 0 makes a failed query count as no alpha channel; loadShow calls this on the
    // final window's context.
    GLint alpha = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    if (alpha == 0) fatalError("Failed to initialize 32bpp mode (framebuffer alpha channel is required)");
}
