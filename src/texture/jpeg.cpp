// JPEG textures: libjpeg decodes a file into RGB bytes, which go to the origin of an opaque
// white power-of-two canvas uploaded with GLU's mipmaps.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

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

uint8_t* loadJpegPixels(const char* path, int* outWidth, int* outHeight) {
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
        jpeg_destroy_decompress(&info);
        fclose(file);
        free(result);
        fatalErrorf("error decoding JPEG file %s: %s", path, text);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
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

// Canvas side for an image side. A side of 1 is already a power of two and keeps a canvas of
// 1; a side that nextPowerOfTwo does not cover gives 0.
static int canvasSide(int side) { return side == 1 ? 1 : nextPowerOfTwo(side); }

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

    int w = 0, h = 0;
    uint8_t* rgb = loadJpegPixels(path, &w, &h);
    int canvasW = canvasSide(w), canvasH = canvasSide(h);
    uint8_t* canvas = nullptr;
    if (rgb && (canvasW == 0 || canvasH == 0)) {
        fatalErrorf("image %s is %dx%d: each side must be 1 to 65536 pixels", path, w, h);
    } else if (rgb) {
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
