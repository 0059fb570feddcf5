// JPEG textures: libjpeg decodes a file into RGB bytes, which go to the origin of an opaque
// white power-of-two canvas uploaded with GLU's mipmaps.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/core.h"
#include "render/glapi.h"
#include "render/render.h"
#include "texture/texture.h"

// libjpeg's own error exit ends the process; ours jumps back so the failure reaches the
// program's fatal path with the file's name.
struct JpegError {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole
    jmp_buf escape;
    const char* path;
};

static void jpegErrorExit(j_common_ptr info) {
    longjmp(((JpegError*)info->err)->escape, 1);
}

// Warnings (a truncated or slightly damaged stream) still give a picture: one stderr line
// naming the file, no box.
static void jpegOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    fprintf(stderr, "VELD: %s: %s\n", ((JpegError*)info->err)->path, text);
}

// Adobe writes CMYK inverted (0 = full ink); other writers store plain ink amounts.
static void cmykRowToRgb(const JSAMPLE* in, uint8_t* out, int width, int inverted) {
    for (int x = 0; x < width; x++) {
        int c = in[x * 4], m = in[x * 4 + 1], y = in[x * 4 + 2], k = in[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x * 3] = (uint8_t)(c * k / 255);
        out[x * 3 + 1] = (uint8_t)(m * k / 255);
        out[x * 3 + 2] = (uint8_t)(y * k / 255);
    }
}

// Canvas side for an image side: the next power of two, and 1 for a side of 1. Every side a
// JPEG file can declare (1 to 65535) has one.
static int canvasSide(int side) { return side == 1 ? 1 : nextPowerOfTwo(side); }

uint8_t* loadJpegPixels(const char* path, int* outWidth, int* outHeight, int maxTextureSide) {
    FILE* file = openFileForReading(path);
    if (!file) return nullptr;  // reported by openFileForReading

    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
    error.path = path;
    // Volatile: it is changed after setjmp and read after the jump back.
    uint8_t* volatile result = nullptr;
    if (setjmp(error.escape)) {
        char text[JMSG_LENGTH_MAX];
        error.manager.format_message((j_common_ptr)&info, text);
        int overLimit = error.manager.msg_code == JERR_NO_BACKING_STORE ||
                        error.manager.msg_code == JERR_OUT_OF_MEMORY;
        jpeg_destroy_decompress(&info);
        fclose(file);
        free(result);
        if (overLimit)
            fatalErrorf("error decoding JPEG file %s: it needs more than %d MiB of memory to decode",
                        path, JPEG_MAX_DECODER_MEMORY >> 20);
        else
            fatalErrorf("error decoding JPEG file %s: %s", path, text);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    // Bounds libjpeg's whole-picture buffers: past it libjpeg asks for backing store, which it
    // does not have here, and fails. A progressive picture would otherwise get its whole
    // coefficient buffer however large.
    info.mem->max_memory_to_use = JPEG_MAX_DECODER_MEMORY;
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);

    // Refused from the header, before anything is decoded: a few bytes can declare a picture of
    // gigabytes.
    unsigned imageW = info.image_width, imageH = info.image_height;
    long long canvasW = canvasSide((int)imageW), canvasH = canvasSide((int)imageH);
    char tooLarge[160] = "";
    if (canvasW > maxTextureSide || canvasH > maxTextureSide)
        snprintf(tooLarge, sizeof tooLarge, "larger than a texture can be here (at most %d pixels a side)",
                 maxTextureSide);
    else if (canvasW * canvasH > JPEG_MAX_TEXELS)
        snprintf(tooLarge, sizeof tooLarge, "too large to load (its texture would take %lld MiB, at most %d MiB)",
                 canvasW * canvasH * 4 >> 20, JPEG_MAX_TEXELS * 4 >> 20);
    if (tooLarge[0]) {
        jpeg_destroy_decompress(&info);
        fclose(file);
        fatalErrorf("image %s is %ux%u pixels: %s", path, imageW, imageH, tooLarge);
        return nullptr;
    }
    // Greyscale and colour files come out as RGB; CMYK files are converted below.
    int cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);

    int width = (int)info.output_width, height = (int)info.output_height;
    JSAMPARRAY row = (*info.mem->alloc_sarray)((j_common_ptr)&info, JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    result = (uint8_t*)malloc((size_t)width * height * 3);
    if (!result) {
        jpeg_destroy_decompress(&info);
        fclose(file);
        fatalErrorf("not enough memory to decode %s (%dx%d)", path, width, height);
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        uint8_t* out = result + (size_t)info.output_scanline * width * 3;
        jpeg_read_scanlines(&info, row, 1);
        if (cmyk) cmykRowToRgb(row[0], out, width, info.saw_Adobe_marker);
        else memcpy(out, row[0], (size_t)width * 3);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(file);
    *outWidth = width;
    *outHeight = height;
    return result;
}

Texture* createJpegTexture(const char* path, float scaleX, float scaleY, float scaleZ,
                           uint32_t flags) {
    uint32_t kept = flags & RF_CREATION_MASK;
    Texture* texture = (Texture*)newRecord(sizeof(Texture));
    texture->flags = kept;
    texture->scaleX = scaleX;
    texture->scaleY = scaleY;
    texture->scaleZ = scaleZ;
    if (!path) {
        fatalError("stoopid");
        return texture;
    }

    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    int w = 0, h = 0;
    uint8_t* rgb = loadJpegPixels(path, &w, &h, maxSide);
    int canvasW = canvasSide(w), canvasH = canvasSide(h);
    uint8_t* canvas = nullptr;
    if (rgb) {
        canvas = (uint8_t*)malloc((size_t)canvasW * canvasH * 4);
        if (!canvas) fatalErrorf("not enough memory for the texture of %s (%dx%d)", path, w, h);
    }

    if (canvas) {
        // The part of the canvas outside the image stays opaque white.
        memset(canvas, 255, (size_t)canvasW * canvasH * 4);
        for (int y = 0; y < h; y++) {
            const uint8_t* in = rgb + (size_t)y * w * 3;
            uint8_t* out = canvas + (size_t)y * canvasW * 4;
            for (int x = 0; x < w; x++) {
                out[x * 4] = in[x * 3];
                out[x * 4 + 1] = in[x * 3 + 1];
                out[x * 4 + 2] = in[x * 3 + 2];
            }
        }
        glGenTextures(1, &texture->glName);
        texture->width = canvasW;
        texture->height = canvasH;
        texture->scaleX = (float)w / (float)canvasW * scaleX;
        texture->scaleY = (float)h / (float)canvasH * scaleY;
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        if (kept & RF_NO_MIPMAP)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, canvasW, canvasH, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, canvas);
        else
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, canvasW, canvasH, GL_RGBA,
                              GL_UNSIGNED_BYTE, canvas);
    }
    free(rgb);
    free(canvas);
    drawProgressBar();
    return texture;
}
