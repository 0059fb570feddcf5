#include "render/glapi.h"

namespace vgl {
#define VGL_DEFINE(type, name) type name = nullptr;
VGL_MULTITEXTURE_FUNCS(VGL_DEFINE)
VGL_TEXTURE3D_FUNCS(VGL_DEFINE)
VGL_FBO_FUNCS(VGL_DEFINE)
VGL_SHADER_FUNCS(VGL_DEFINE)
#undef VGL_DEFINE
}  // namespace vgl

void loadAllEntryPoints(void* (*loader)(const char* name)) {
#define VGL_LOAD(type, name) vgl::name = (type)loader(#name);
    VGL_MULTITEXTURE_FUNCS(VGL_LOAD)
    VGL_TEXTURE3D_FUNCS(VGL_LOAD)
    VGL_FBO_FUNCS(VGL_LOAD)
    VGL_SHADER_FUNCS(VGL_LOAD)
#undef VGL_LOAD
}
