// The header of the 24-bit bottom-up BMP files that capture mode writes.
#include <cstring>

#include "shell/shell.h"

// Three bytes per pixel, rounded up to a multiple of 4: width 5 gives 15 bytes, and (15 + 3) & ~3
// = 16.
int bmpRowBytes(int width) { return (width * 3 + 3) & ~3; }

static void put16(unsigned char* p, unsigned v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

// Little-endian: the low half goes first, as every BMP field is stored.
static void put32(unsigned char* p, unsigned v) {
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
}

void bmpHeader(unsigned char header[54], int width, int height) {
    unsigned size = (unsigned)bmpRowBytes(width) * (unsigned)height;
    // Zeroing leaves compression at 0 (uncompressed) and the remaining fields empty.
    memset(header, 0, 54);
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, 54 + size);
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, (unsigned)width);
    put32(header + 22, (unsigned)height);  // positive: rows bottom-up
    put16(header + 26, 1);
    put16(header + 28, 24);
    put32(header + 34, size);
}
