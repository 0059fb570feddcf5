// Texture binding: sampling derived from the render-flag word on every bind.
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

// Each argument switches one coordinate's generation on (nonzero) or off (zero). All four are set
// on every call, so a mode that uses only S and T also turns off the R that an earlier
// reflection-map bind left on.
static void setGeneration(int s, int t, int r, int q) {
    (s ? glEnable : glDisable)(GL_TEXTURE_GEN_S);
    (t ? glEnable : glDisable)(GL_TEXTURE_GEN_T);
    (r ? glEnable : glDisable)(GL_TEXTURE_GEN_R);
    (q ? glEnable : glDisable)(GL_TEXTURE_GEN_Q);
}

void applyTextureFlags(uint32_t flags) {
    // Bits outside RF_SAMPLING_MASK are dropped here, so only sampling bits can choose anything
    // below.
    flags &= RF_SAMPLING_MASK;
    int nearest = (flags & RF_NEAREST) != 0;

    GLint minFilter;
    // RF_NO_MIPMAP takes precedence over RF_MIPMAP_LINEAR, and with neither bit set the nearest
    // mip level is sampled. For example, RF_NEAREST|RF_MIPMAP_LINEAR gives
    // GL_NEAREST_MIPMAP_LINEAR. In GL, a texture with only level 0 is incomplete under any mipmap
    // filter.
    if (flags & RF_NO_MIPMAP)
        minFilter = nearest ? GL_NEAREST : GL_LINEAR;
    else if (flags & RF_MIPMAP_LINEAR)
        minFilter = nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    else
        minFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    // Magnification has no mip choice, so only RF_NEAREST matters here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);

    // S and T always share one wrap mode.
    GLint wrap = (flags & RF_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    // When several generation bits are set the first of this order wins.
    if (flags & RF_SPHERE_MAP) {
        setGeneration(1, 1, 0, 0);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    } else if (flags & RF_OBJECT_LINEAR) {
        // Because each coordinate is the dot product of the vertex with its plane, s is object x
        // and t is object z. For example, a vertex (2, 5, 3, 1) gets s = 2 and t = 3, which
        // projects the texture along object y before bindTexture's matrix scale.
        static const GLfloat planeS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        static const GLfloat planeT[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        setGeneration(1, 1, 0, 0);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
    } else if (flags & RF_EYE_LINEAR) {
        // No eye plane is set here, so the planes are whatever GL holds for this unit.
        setGeneration(1, 1, 0, 0);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    } else if (flags & RF_REFLECTION_MAP) {
        // A reflection vector needs three coordinates, so R is generated too; Q stays off.
        setGeneration(1, 1, 1, 0);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
    } else {
        // With no generation bit set, all four are off and the vertices' own texture coordinates
        // are used.
        setGeneration(0, 0, 0, 0);
    }
}

void bindTexture(Texture* texture, uint32_t flags) {
    static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The return matters only if fatalError comes back.
    if (!texture) {
        fatalError("error: NULL texture");
        return;
    }
    // Only 2D texturing is disabled on units 3 down to 1, so unit 0 is the only 2D sampler.
    for (int unit = 3; unit >= 1; unit--) {
        vgl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    // Unit 0 must be active before the bind, because the parameters, environment and texture
    // matrix set below all act on the active unit.
    vgl::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // A bit set in either word takes effect, so a caller can add sampling bits but cannot clear
    // the ones stored with the texture.
    applyTextureFlags(flags | texture->flags);
    // GL_MODULATE multiplies each texel by the fragment colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glMatrixMode(GL_TEXTURE);
    // Loading the identity first keeps the scale from piling up over repeated binds. For example,
    // a 300x200 JPEG on a 512x256 canvas with scale 1 gives 0.586 and 0.781, so coordinates 0..1
    // cover just the image.
    glLoadIdentity();
    glScalef(texture->scaleX, texture->scaleY, texture->scaleZ);
    // Returning to the modelview matrix keeps later matrix calls off the texture matrix.
    glMatrixMode(GL_MODELVIEW);
}
