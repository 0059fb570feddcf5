// Post-processing: render targets, GLSL programs and the blur, outline and downsample passes.
// The render-target stack they are pushed on is the render layer's.
#pragma once
#include <cstdint>

#include "core/core.h"
#include "render/render.h"

// ---- render targets ----
// A framebuffer with a depth renderbuffer and an RGBA colour texture (mipmaps allocated unless
// flags has RF_NO_MIPMAP). Leaves framebuffer 0 bound. One progress-bar step.
RenderTarget* createRenderTarget(int width, int height, uint32_t flags);
// Draws target's texture over the current viewport, tinted by colour, filtered linearly and
// clamped; leaves the texture with NEAREST filters.
void drawRenderTarget(RenderTarget* target, const Color4* colour, uint32_t flags);

// ---- shader programs ----
typedef uint32_t ShaderProgram;  // a linked ARB program object

// The shader entry points are render's: loadShaderEntryPoints (render/render.h) comes first.
// Builds "outline", "downz", "outline_envi" and "blurz", in that order.
void buildPostPrograms();

// ---- passes: read source's texture, write the current target over its whole viewport ----
void outlinePass(RenderTarget* source, float radiusScale, float bias, float scale, float cthru,
                 const Color4* colour);
void downsamplePass(RenderTarget* source, const Color4* colour);
void blurPass(RenderTarget* source, const Color4* colour, float radiusScale);

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// Returns only when the bound framebuffer is complete; otherwise a fatal error.
void checkFramebuffer();
const char* framebufferStatusText(unsigned status);  // the message for an incomplete status

ShaderProgram buildShaderProgram(const char* programName, const char* vertexSource,
                                 const char* fragmentSource);
extern ShaderProgram outlineProgram;
extern ShaderProgram downzProgram;
extern ShaderProgram outlineEnviProgram;
extern ShaderProgram blurzProgram;

// Makes unit unitIndex (0..7, else 0) client-active and active, binds textureName to target
// with the sampling bits of flags and an identity texture matrix.
void bindTextureUnit(uint32_t textureName, int unitIndex, unsigned target, uint32_t flags);
