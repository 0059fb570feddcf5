// The render-flag word applied to the fixed-function state.
#include "render/glapi.h"
#include "render/render.h"

// A flag bit paired with the glBlendFunc factors it selects.
struct BlendMode {
    uint32_t bit;
    GLenum source;
    GLenum destination;
};

// Tested in this order: the first set bit decides when a caller sets several.
static const BlendMode blendModes[] = {
    {RF_BLEND_ADD, GL_ONE, GL_ONE},
    {RF_BLEND_DARKEN, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {RF_BLEND_INVERT, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
    {RF_BLEND_MULTIPLY, GL_ZERO, GL_SRC_COLOR},
    {RF_BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {RF_BLEND_INV_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    {RF_BLEND_INV_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
    {RF_BLEND_DST_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
    {RF_BLEND_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
    {RF_BLEND_DIFFERENCE, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
};

// Each call sets every state it covers, not just the state of the bits that are set. Stencil is
// the only exception: it is switched on here but never off.
void applyRenderFlags(uint32_t flags) {
    if (flags & RF_NO_CULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace((flags & RF_CULL_FRONT) ? GL_FRONT : GL_BACK);
    }

    // Reset to LESS on every call; a blended mode relaxes it to LEQUAL below.
    glDepthFunc(GL_LESS);
    if (flags & RF_NO_DEPTH) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthMask((flags & RF_NO_DEPTH_WRITE) ? GL_FALSE : GL_TRUE);
    }

    glDisable(GL_ALPHA_TEST);

    const BlendMode* mode = nullptr;
    // Example: flags RF_BLEND_ALPHA | RF_BLEND_ADD choose ONE, ONE, because ADD comes first in the
    // table, and the alpha test then stays off.
    for (const BlendMode& m : blendModes) {
        if (flags & m.bit) {
            mode = &m;
            break;
        }
    }
    if (mode) {
        glEnable(GL_BLEND);
        glBlendFunc(mode->source, mode->destination);
        // A blended layer drawn over an opaque one at the same depth must still pass.
        glDepthFunc(GL_LEQUAL);
        if (mode->bit == RF_BLEND_ALPHA) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
        }
    } else {
        glDisable(GL_BLEND);
    }

    glShadeModel(GL_SMOOTH);

    if (flags & RF_STENCIL_MARK) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        // Every fragment passes the stencil test. Where a fragment also passes depth, the stencil
        // value drops by one, clamped at 0; on a stencil or depth failure it is kept.
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}
