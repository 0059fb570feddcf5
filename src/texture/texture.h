// Textures: the texture record and its binding, JPEG textures, solid-colour textures and the
// program's own mipmap filter. Sampling is not stored with a texture: it is derived from the
// render-flag word on every bind.
#pragma once
#include <cstdint>

struct Texture {
    uint32_t glName;   // a GL_TEXTURE_2D object
    float scaleX;      // texture-matrix scale loaded by bindTexture
    float scaleY;
    float scaleZ;
    int32_t width;     // level 0
    int32_t height;
    uint32_t flags;    // creation flags & RF_CREATION_MASK, ORed in on every bind
};

// Filters, wrapping and coordinate generation of the texture bound on the active unit, from
// the sampling bits of flags. Binds, enables and changes units never.
void applyTextureFlags(uint32_t flags);
// The only 2D texture in use, on unit 0, sampled from flags | texture->flags, modulated, with
// its texture-matrix scale. 3D texturing on units 1-3 is left alone. Null is a fatal error.
void bindTexture(Texture* texture, uint32_t flags);

// ---- JPEG textures ----
// The image at the origin of an opaque white power-of-two canvas, mipmapped by GLU (or level 0
// only with RF_NO_MIPMAP); the scale maps 0..1 onto the image. One progress-bar step.
Texture* createJpegTexture(const char* path, float scaleX, float scaleY, float scaleZ,
                           uint32_t flags);

// ---- solid textures and filtered mipmaps ----
// Every texel one colour; level 0 only with RF_NO_MIPMAP, else the filtered chain.
// One progress-bar step.
Texture* createSolidTexture(int width, int height, uint8_t red, uint8_t green, uint8_t blue,
                            uint8_t alpha, float scaleX, float scaleY, float scaleZ,
                            uint32_t flags);
// The two 128x128 console textures made at start-up.
void initTextConsole();

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// What a picture may cost. Its texture (the power-of-two canvas) holds at most 32 Mi texels,
// 8192 x 4096 or 128 MiB as RGBA; libjpeg's whole-picture buffers take at most 256 MiB (a
// progressive file keeps all of its coefficients, two bytes a sample).
enum { JPEG_MAX_TEXELS = 1 << 25, JPEG_MAX_DECODER_MEMORY = 256 << 20 };

// Decodes a whole JPEG file into malloc'ed RGB bytes, top row first; the caller frees them.
// A picture whose texture would have a side above maxTextureSide or more than JPEG_MAX_TEXELS
// texels is refused from its header. Every failure is a fatal error naming the file (returns
// null when it returns).
uint8_t* loadJpegPixels(const char* path, int* outWidth, int* outHeight, int maxTextureSide);

// Uploads pixels as level 0 of the bound texture and every smaller level down to 1x1, each
// made by a 16-tap windowed sinc on squared colour (gamma 2) and plain alpha. pixels is
// overwritten with the levels as they are made.
void uploadFilteredMipmaps(int width, int height, uint8_t* pixels);

// The filter's kernel, rewritten (with the same values) by every uploadFilteredMipmaps.
extern float mipmapKernel[16];
void computeMipmapKernel();
// One level of the chain, in place, without GL: halves width and height (each only if above
// 1). plane holds width*height floats, accumulator (width+16)*(height+16).
void filterMipmapLevel(int* width, int* height, uint8_t* pixels, float* plane,
                       float* accumulator);

extern Texture* consoleTexture1;
extern Texture* consoleTexture2;
