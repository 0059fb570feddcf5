// Every GL entry point the program loads itself, fetched here by group. A group is fetched at the
// moment the program first needs it, and a pointer it cannot do without is fatal right there.
#include "render/glapi.h"

#include "platform/platform.h"
#include "render/local.h"
#include "render/render.h"

namespace vgl {
#define VGL_DEFINE(type, name) type name = nullptr;
VGL_MULTITEXTURE_FUNCS(VGL_DEFINE)
VGL_TEXTURE3D_FUNCS(VGL_DEFINE)
VGL_FBO_FUNCS(VGL_DEFINE)
VGL_SHADER_FUNCS(VGL_DEFINE)
#undef VGL_DEFINE
}  // namespace vgl

typedef void* (*EntryLoader)(const char* name);

#define VGL_LOAD(type, name) vgl::name = (type)loader(#name);
static void fetchMultitexture(EntryLoader loader) { VGL_MULTITEXTURE_FUNCS(VGL_LOAD) }
static void fetchTexture3D(EntryLoader loader) { VGL_TEXTURE3D_FUNCS(VGL_LOAD) }
static void fetchFramebuffer(EntryLoader loader) { VGL_FBO_FUNCS(VGL_LOAD) }
static void fetchShader(EntryLoader loader) { VGL_SHADER_FUNCS(VGL_LOAD) }
#undef VGL_LOAD

void loadMultitextureEntryPoints() {
    fetchMultitexture(platformGetProcAddress);
    if (!vgl::glMultiTexCoord2fARB || !vgl::glActiveTextureARB || !vgl::glClientActiveTextureARB ||
        !vgl::glMultiTexCoord3fARB || !vgl::glMultiTexCoord4fARB)
        fatalError("wglGetProcAddress error on multitexture!");
}

void loadTexture3DEntryPoints() {
    fetchTexture3D(platformGetProcAddress);
    if (!vgl::glTexImage3D)
        fatalError("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong "
                   "with your drivers? I need 3d textures!");
}

void loadFramebufferEntryPoints() {
    fetchFramebuffer(platformGetProcAddress);
    if (!vgl::glGenRenderbuffersEXT) fatalError("Error procaddessing something related to FBO");
}

void loadShaderEntryPoints() {
    fetchShader(platformGetProcAddress);
    if (!vgl::glLinkProgramARB) fatalError("Your hardware doesn't support GLSL");
}

void loadAllEntryPoints(void* (*loader)(const char* name)) {
    fetchMultitexture(loader);
    fetchTexture3D(loader);
    fetchFramebuffer(loader);
    fetchShader(loader);
}
