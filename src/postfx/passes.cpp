// The post-processing programs and their passes: blur, outline and downsample. Each pass reads
// the colour texture of a source target and covers the whole current target.
#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

// Each handle stays 0 until buildPostPrograms assigns it, so the passes below need that call
// first.
ShaderProgram outlineProgram = 0;
ShaderProgram downzProgram = 0;
ShaderProgram outlineEnviProgram = 0;
ShaderProgram blurzProgram = 0;

// Sends the texture coordinate through texture matrix 0, which bindTextureUnit has set to
// identity, so the fragment programs see the quad's own coordinates; ftransform keeps the matrices
// of beginScreenSpace.
static const char* vertexText =
    "void main() {"
    "  gl_TexCoord[0] = gl_TextureMatrix[0]*gl_MultiTexCoord0;"
    "  gl_Position = ftransform();"
    "}";

// 3x3 tent (1 2 1 / 2 4 2 / 1 2 1, over 16) tinted by coleur; downz and blurz share it.
static const char* tentText =
    "uniform sampler2D colortex;\n"
    "uniform float radiusx;\n"
    "uniform float radiusy;\n"
    "uniform vec3 coleur;\n"
    "vec3 T(float u, float v) { return texture2D(colortex, vec2(u, v)).rgb; }\n"
    "void main() {\n"
    "  float x = gl_TexCoord[0].x, y = gl_TexCoord[0].y;\n"
    "  vec3 a = T(x - radiusx, y - radiusy)*0.125 + T(x, y - radiusy)*0.25"
    " + T(x + radiusx, y - radiusy)*0.125;\n"
    "  vec3 b = T(x - radiusx, y)*0.25 + T(x, y)*0.5 + T(x + radiusx, y)*0.25;\n"
    "  vec3 c = T(x - radiusx, y + radiusy)*0.125 + T(x, y + radiusy)*0.25"
    " + T(x + radiusx, y + radiusy)*0.125;\n"
    "  gl_FragColor = vec4((a + b + c)*0.5*coleur, 1.0);\n"
    "}\n";

// Edge detector: colour differences to the left, lower and diagonal neighbours, the
// neighbours' coordinates clamped so the first column and row never wrap.
static const char* outlineText =
    "uniform sampler2D colortex;\n"
    "uniform float radiusx;\n"
    "uniform float radiusy;\n"
    "uniform float scale;\n"
    "uniform float bias;\n"
    "uniform float cthru;\n"
    "uniform vec3 color;\n"
    "vec3 T(float u, float v) { return texture2D(colortex, vec2(u, v)).rgb; }\n"
    "void main() {\n"
    "  float x = gl_TexCoord[0].x, y = gl_TexCoord[0].y;\n"
    "  float xl = clamp(x - radiusx, radiusx, 1.0), yl = clamp(y - radiusy, radiusy, 1.0);\n"
    "  vec3 a = T(xl, y);\n"
    "  vec3 b = T(x, yl);\n"
    "  vec3 c = T(xl, yl);\n"
    "  vec3 d = T(x, y);\n"
    "  vec3 da = abs(d - a), db = abs(d - b), dc = abs(d - c);\n"
    "  float dif = da.r + da.g + da.b + db.r + db.g + db.b + (dc.r + dc.g + dc.b)*0.5;\n"
    "  dif = (dif + bias)*scale;\n"
    "  gl_FragColor = vec4(mix(dif*color, d, cthru), 1.0);\n"
    "}\n";

// The red channel's gradient picks a texel of an environment image.
static const char* outlineEnviText =
    "uniform sampler2D colortex;\n"
    "uniform sampler2D envitex;\n"
    "uniform float radiusx;\n"
    "uniform float radiusy;\n"
    "uniform float scale;\n"
    "vec3 T(float u, float v) { return texture2D(colortex, vec2(u, v)).rgb; }\n"
    "void main() {\n"
    "  float x = gl_TexCoord[0].x, y = gl_TexCoord[0].y;\n"
    "  vec3 a = T(clamp(x - radiusx, radiusx, 1.0), y);\n"
    "  vec3 b = T(x, clamp(y - radiusy, radiusy, 1.0));\n"
    "  vec3 c = T(x, y);\n"
    "  vec2 texcoord2 = vec2(clamp((c.r - a.r)*scale + 0.5, 0.0, 1.0),\n"
    "                        clamp((b.r - a.r)*scale + 0.5, 0.0, 1.0));\n"
    "  gl_FragColor = vec4(texture2D(envitex, texcoord2).rgb, 1.0);\n"
    "}\n";

void buildPostPrograms() {
    outlineProgram = buildShaderProgram("outline", vertexText, outlineText);
    // downz and blurz are two program objects linked from the same tent source. They differ only
    // in the radii their passes set. The tent's weights add to 0.5+1+0.5 = 2, and the final 0.5
    // brings this to 1, so a white coleur gives a plain weighted average.
    downzProgram = buildShaderProgram("downz", vertexText, tentText);
    outlineEnviProgram = buildShaderProgram("outline_envi", vertexText, outlineEnviText);
    blurzProgram = buildShaderProgram("blurz", vertexText, tentText);
}

// An index such as -1 or 8 falls back to unit 0. Both the client-active and the active unit are
// switched so that coordinate arrays and the bind reach the same unit. Matrix mode is left at
// GL_MODELVIEW.
void bindTextureUnit(uint32_t textureName, int unitIndex, unsigned target, uint32_t flags) {
    if (unitIndex < 0 || unitIndex > 7) unitIndex = 0;
    vgl::glClientActiveTextureARB(GL_TEXTURE0_ARB + unitIndex);
    vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unitIndex);
    glEnable(target);
    glBindTexture(target, textureName);
    applyTextureFlags(flags);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

static void setFloat(ShaderProgram program, const char* name, float value) {
    // The location is looked up by name on every call. The ARB uniform calls write to the program
    // in use, so these setters work only after beginPass has selected it.
    vgl::glUniform1fARB(vgl::glGetUniformLocationARB(program, name), value);
}

static void setColour(ShaderProgram program, const char* name, const Color4* colour) {
    vgl::glUniform3fARB(vgl::glGetUniformLocationARB(program, name), colour->r, colour->g,
                        colour->b);
}

// Common opening of every pass: a clean state, the destination's colour cleared, screen space,
// the program selected and the source bound on unit 0 (linear, clamped, no mipmaps).
static void beginPass(ShaderProgram program, RenderTarget* source) {
    // Both matrices are saved before beginScreenSpace replaces them; endPass pops them in the same
    // pairing so the caller's matrices come back.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    resetPassState(nullptr);
    // Only colour is cleared; the pass draws with RF_NO_DEPTH.
    glClear(GL_COLOR_BUFFER_BIT);
    beginScreenSpace(RF_NO_DEPTH);
    vgl::glUseProgramObjectARB(program);
    // Points the sampler at unit 0, the unit the source is bound to next.
    vgl::glUniform1iARB(vgl::glGetUniformLocationARB(program, "colortex"), 0);
    // Clamping keeps samples taken at the edges from wrapping to the opposite side.
    bindTextureUnit(source->texture, 0, GL_TEXTURE_2D, RF_CLAMP | RF_NO_MIPMAP);
}

static void endPass() {
    // The quad is drawn with whatever uniforms were set between beginPass and here. Unbinding the
    // program afterwards returns later drawing to fixed function.
    drawScreenQuad();
    vgl::glUseProgramObjectARB(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void outlinePass(RenderTarget* source, float radiusScale, float bias, float scale, float cthru,
                 const Color4* colour) {
    ShaderProgram p = outlineProgram;
    beginPass(p, source);
    // Radii are in texture coordinates. For example, radiusScale 2 on a 512-wide source gives
    // 2/512 ≈ 0.0039, an offset of two texels. The shader clamps the left and lower neighbours to
    // at least these radii.
    setFloat(p, "radiusx", (float)(radiusScale * (1.0 / source->width)));
    setFloat(p, "radiusy", (float)(radiusScale * (1.0 / source->height)));
    setFloat(p, "scale", scale);
    // The shader computes dif = (sum of differences + bias) * scale. cthru then mixes the result:
    // 0 gives the outline colour alone, and 1 gives the source unchanged.
    setFloat(p, "bias", bias);
    setFloat(p, "cthru", cthru);
    setColour(p, "color", colour);
    endPass();
}

void downsamplePass(RenderTarget* source, const Color4* colour) {
    ShaderProgram p = downzProgram;
    beginPass(p, source);
    setColour(p, "coleur", colour);
    // Offsets of one texel (1/256 on a 256-wide source) make the tent cover the immediate
    // neighbours only.
    setFloat(p, "radiusx", (float)(1.0 / source->width));
    setFloat(p, "radiusy", (float)(1.0 / source->height));
    endPass();
}

void blurPass(RenderTarget* source, const Color4* colour, float radiusScale) {
    ShaderProgram p = blurzProgram;
    beginPass(p, source);
    setColour(p, "coleur", colour);
    // Here radiusScale widens the tent's reach: with 3, the taps lie three texels from the centre.
    setFloat(p, "radiusx", (float)(radiusScale * (1.0 / source->width)));
    setFloat(p, "radiusy", (float)(radiusScale * (1.0 / source->height)));
    endPass();
}
