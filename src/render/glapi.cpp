#include "render/glapi.h"

namespace vgl {
#define VGL_DEFINE(type, name) type name = nullptr;
VGL_MULTITEXTURE_FUNCS(VGL_DEFINE)
VGL_TEXTURE3D_FUNCS(VGL_DEFINE)
VGL_FBO_FUNCS(VGL_DEFINE)
VGL_SHADER_FUNCS(VGL_DEFINE)
#undef VGL_DEFINE
}  // namespace vgl
