// Post-processing: the render-target stack and its viewport rule, render targets, GLSL
// programs and the blur, outline and downsample passes.
#pragma once
#include <cstdint>

#include "core/core.h"

// ---- render targets and their stack ----
struct RenderTarget {
    uint32_t fbo;          // 0: the window's framebuffer
    uint32_t depthBuffer;  // depth renderbuffer; 0 for the screen entry
    uint32_t texture;      // colour attachment 0; 0 for the screen entry
    int32_t width;
    int32_t height;
};

// Entry 0 is the window; the bound framebuffer is always targetStack[targetTop]->fbo.
enum { TARGET_STACK_SIZE = 256 };
extern RenderTarget* targetStack[TARGET_STACK_SIZE];
extern int targetTop;
extern RenderTarget* screenTarget;

// Loads the framebuffer-object entry points and makes the screen entry (window size now).
void initRenderTargets();
void pushRenderTarget(RenderTarget* target);
void popRenderTarget();
// The letterboxed band of the window at the bottom of the stack, else the whole target.
void applyTargetViewport();

// A framebuffer with a depth renderbuffer and an RGBA colour texture (mipmaps allocated unless
// flags has RF_NO_MIPMAP). Leaves framebuffer 0 bound. One progress-bar step.
RenderTarget* createRenderTarget(int width, int height, uint32_t flags);
// Returns only when the bound framebuffer is complete; otherwise a fatal error.
void checkFramebuffer();
const char* framebufferStatusText(unsigned status);  // the message for an incomplete status
// Binds target's texture on unit (GL_TEXTURE0_ARB + n) with the sampling bits of flags.
void bindRenderTargetTexture(RenderTarget* target, unsigned unit, uint32_t flags);
// Draws target's texture over the current viewport, tinted by colour, filtered linearly and
// clamped; leaves the texture with NEAREST filters.
void drawRenderTarget(RenderTarget* target, const Color4* colour, uint32_t flags);

// ---- shader programs ----
typedef uint32_t ShaderProgram;  // a linked ARB program object

void loadShaderEntryPoints();
// type is GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB; programName is for the error text.
uint32_t compileShader(unsigned type, const char* programName, const char* source);
ShaderProgram buildShaderProgram(const char* programName, const char* vertexSource,
                                 const char* fragmentSource);

extern ShaderProgram outlineProgram;
extern ShaderProgram downzProgram;
extern ShaderProgram outlineEnviProgram;
extern ShaderProgram blurzProgram;
// Builds "outline", "downz", "outline_envi" and "blurz", in that order.
void buildPostPrograms();

// ---- passes: read source's texture, write the current target over its whole viewport ----
// Makes unit unitIndex (0..7, else 0) client-active and active, binds textureName to target
// with the sampling bits of flags and an identity texture matrix.
void bindTextureUnit(uint32_t textureName, int unitIndex, unsigned target, uint32_t flags);
void outlinePass(RenderTarget* source, float radiusScale, float bias, float scale, float cthru,
                 const Color4* colour);
void downsamplePass(RenderTarget* source, const Color4* colour);
void blurPass(RenderTarget* source, const Color4* colour, float radiusScale);
