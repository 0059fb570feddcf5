// State presets: whole-state resets for frames and passes, the screen-space preset, the
// save/restore pair, fog and the screen quad.
#include "render/glapi.h"
#include "render/render.h"

// clearScreen compares against this object's address, so only &clearOnlyColor skips the colour
// quad; another black Color4 still draws it.
Color4 clearOnlyColor = {0.0f, 0.0f, 0.0f, 1.0f};

void resetRenderState(const Color4* colour) {
    static const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);
    glEnable(GL_ALPHA_TEST);
    // The alpha test stays on but passes every fragment; applyRenderFlags switches it off again.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DITHER);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_COLOR_LOGIC_OP);  // the RGBA one; the colour-index logic op never applies
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    for (int i = 0; i < 6; i++) glDisable(GL_CLIP_PLANE0 + i);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    // Multisampling is only ever switched on here, never off, so any other antiAlias value leaves
    // the context's own setting.
    if (displaySettings.antiAlias == 1) glEnable(GL_MULTISAMPLE_ARB);
    if (colour) clearScreen(colour);
}

// A lighter reset than resetRenderState: applyRenderFlags(0) sets back-face culling, depth test
// LESS with writes, no blending and no alpha test. Stencil, scissor and material state are left as
// they were.
void resetPassState(const Color4* colour) {
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    applyRenderFlags(0);
    resetTextureUnits();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (colour) clearScreen(colour);
}

void clearScreen(const Color4* colour) {
    applyTargetViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // The clear is always to black. The requested colour is then added by a quad blended ONE, ONE,
    // so the result equals that colour, clamped to 0..1.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (colour == &clearOnlyColor) return;
    // Pushing first lets the ortho matrices and enables below be undone by popState. The blend
    // function set below is not saved, so it stays changed.
    pushState();
    setOrtho();
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // popState does not restore blend factors: callers after a coloured clear get ONE, ONE.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(colour->r, colour->g, colour->b, colour->a);
    drawScreenQuad();
    popState();
}

void resetTextureUnits() {
    // Walking down from unit 3 leaves unit 0 as the active unit on return.
    for (int unit = 3; unit >= 0; unit--) {
        vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_2D);
    }
}

void beginScreenSpace(uint32_t flags) {
    // RF_SCREEN_SPACE is RF_NO_CULL | RF_NO_DEPTH (0x40 | 0x100 = 0x140), so culling and the depth
    // test are off whatever the caller passes.
    applyRenderFlags(flags | RF_SCREEN_SPACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_AUTO_NORMAL);
    setOrtho();
}

// Everything a drawing routine may change except line, transform, colour-buffer, evaluator
// and scissor state.
static const GLbitfield savedAttributes =
    GL_CURRENT_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT | GL_PIXEL_MODE_BIT |
    GL_LIGHTING_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT |
    GL_STENCIL_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_HINT_BIT | GL_LIST_BIT |
    GL_TEXTURE_BIT;
// Keeps the mask's value fixed: adding or removing an attribute bit above requires updating this
// value too.
static_assert(savedAttributes == 0x6AFFB, "attribute mask");

// Each call uses one entry of the attribute stack and one entry of each matrix stack, and ends
// with model-view as the current mode. GL guarantees only two entries on the texture and
// projection stacks, so pairs must not nest deeply. The texture matrix saved is the one of the
// active unit.
void pushState() {
    glPushAttrib(savedAttributes);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void popState() {
    glPopAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// In linear mode the density is ignored and the fog factor is (end - z) / (end - start). For
// example, with start 10 and end 50, a fragment at distance 30 gets 0.5.
void setLinearFog(const Color4* colour, float start, float end) {
    GLfloat c[4] = {colour->r, colour->g, colour->b, colour->a};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glFogfv(GL_FOG_COLOR, c);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}

// The corners run counter-clockwise, so the quad is front-facing under the presets' CCW front face
// and survives back-face culling. It fills the target only under setOrtho's identity model-view.
// The multitexture entry points must already be loaded.
void drawScreenQuad() {
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static const float texcoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; i++) {
        vgl::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, texcoords[i][0], texcoords[i][1]);
        vgl::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, texcoords[i][0], texcoords[i][1]);
        glVertex2f(corners[i][0], corners[i][1]);
    }
    glEnd();
}
