// OpenGL for the whole program: the system headers plus the entry points that the program
// loads itself. Loaded pointers keep their GL names but live in namespace vgl, so they never
// interpose libGL's exported functions of the same names: call them as vgl::glActiveTextureARB.
// Their loaders (glapi.cpp) are declared in render.h, with the rest of render's contract.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// On Windows the GL headers bring in the system headers, which define near and far as empty
// macros: they would erase the camera's fields of those names wherever this header goes first.
#undef near
#undef far

// Multitexture and 3D textures, loaded by the capability checks of the first context.
#define VGL_MULTITEXTURE_FUNCS(X)                          \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)   \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)       \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB) \
    X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB)   \
    X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB)
#define VGL_TEXTURE3D_FUNCS(X) X(PFNGLTEXIMAGE3DPROC, glTexImage3D)

// Framebuffer objects, loaded when the render-target stack starts.
#define VGL_FBO_FUNCS(X)                                                     \
    X(PFNGLISRENDERBUFFEREXTPROC, glIsRenderbufferEXT)                       \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)                   \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT)             \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)                   \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)             \
    X(PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC, glGetRenderbufferParameterivEXT) \
    X(PFNGLISFRAMEBUFFEREXTPROC, glIsFramebufferEXT)                         \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                     \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)               \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT)       \
    X(PFNGLFRAMEBUFFERTEXTURE1DEXTPROC, glFramebufferTexture1DEXT)           \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)           \
    X(PFNGLFRAMEBUFFERTEXTURE3DEXTPROC, glFramebufferTexture3DEXT)           \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT)     \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC, glGetFramebufferAttachmentParameterivEXT) \
    X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT)

// The ARB shader-object interface, loaded before the first shader program is built.
#define VGL_SHADER_FUNCS(X)                                              \
    X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                       \
    X(PFNGLGETHANDLEARBPROC, glGetHandleARB)                             \
    X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB)                       \
    X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)           \
    X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                       \
    X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                     \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)         \
    X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                       \
    X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                         \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)               \
    X(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB)                 \
    X(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                             \
    X(PFNGLUNIFORM2FARBPROC, glUniform2fARB)                             \
    X(PFNGLUNIFORM3FARBPROC, glUniform3fARB)                             \
    X(PFNGLUNIFORM4FARBPROC, glUniform4fARB)                             \
    X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                             \
    X(PFNGLUNIFORM2IARBPROC, glUniform2iARB)                             \
    X(PFNGLUNIFORM3IARBPROC, glUniform3iARB)                             \
    X(PFNGLUNIFORM4IARBPROC, glUniform4iARB)                             \
    X(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB)                           \
    X(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB)                           \
    X(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB)                           \
    X(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB)                           \
    X(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB)                           \
    X(PFNGLUNIFORM2IVARBPROC, glUniform2ivARB)                           \
    X(PFNGLUNIFORM3IVARBPROC, glUniform3ivARB)                           \
    X(PFNGLUNIFORM4IVARBPROC, glUniform4ivARB)                           \
    X(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB)               \
    X(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB)               \
    X(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB)               \
    X(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB)       \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)       \
    X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                           \
    X(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB)           \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)           \
    X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB)               \
    X(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB)                       \
    X(PFNGLGETUNIFORMIVARBPROC, glGetUniformivARB)                       \
    X(PFNGLGETSHADERSOURCEARBPROC, glGetShaderSourceARB)                 \
    X(PFNGLGETPROGRAMIVARBPROC, glGetProgramivARB)

namespace vgl {
#define VGL_DECLARE(type, name) extern type name;
VGL_MULTITEXTURE_FUNCS(VGL_DECLARE)
VGL_TEXTURE3D_FUNCS(VGL_DECLARE)
VGL_FBO_FUNCS(VGL_DECLARE)
VGL_SHADER_FUNCS(VGL_DECLARE)
#undef VGL_DECLARE
}  // namespace vgl
